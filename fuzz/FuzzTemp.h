#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// One temporary folder per fuzzing process, removed when the process ends; the readers that take a path get
// the input through a file in it. It lies in memory (/dev/shm) when the system has it: saves flush to disk,
// which on a real disk would slow the run a hundredfold.
namespace FuzzTemp {

inline const QString& Folder()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/quorvelle-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/quorvelle-fuzz-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        std::abort();
    }
    static const QString path = dir.path();
    return path;
}

// Writes bytes to name inside the folder and returns the file's path; aborts when that fails, since the run
// would then test nothing.
inline QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = Folder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stops the run with a message: libFuzzer reports the abort as a crash and keeps the input.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace FuzzTemp
