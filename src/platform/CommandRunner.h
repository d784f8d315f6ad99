#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Starts an external program with an argument list (never through a shell) and waits for it a bounded time.
// Installers talk to desktop tools through this so that tests can see the exact arguments without running
// anything.
class CommandRunner
{
public:
    struct Result
    {
        bool finished = false; // started and ended by itself within the time allowed, without crashing
        int exitCode = -1;
        QByteArray output; // standard output
        bool ok() const { return finished && exitCode == 0; }
    };

    // Desktop tools answer in milliseconds; a hung one must not hold the caller for long.
    static constexpr int DefaultTimeoutMs = 5000;

    virtual ~CommandRunner() = default;
    virtual Result run(const QString& program, const QStringList& arguments, int timeoutMs = DefaultTimeoutMs) = 0;
};
