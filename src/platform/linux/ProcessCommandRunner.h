#pragma once

#include "platform/CommandRunner.h"

#include <QProcessEnvironment>

// Runs programs with QProcess. Standard input is empty and standard error is dropped; a program that is still
// running when the time is up is killed.
class ProcessCommandRunner : public CommandRunner
{
public:
    // The programs inherit this process's environment.
    ProcessCommandRunner();
    // The programs get exactly env.
    explicit ProcessCommandRunner(const QProcessEnvironment& env);

    Result run(const QString& program, const QStringList& arguments, int timeoutMs = DefaultTimeoutMs) override;

private:
    QProcessEnvironment m_env;
};
