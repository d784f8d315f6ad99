/*
 * Runs one program to its end while the caller waits, and hands back its standard output and exit
 * code. A single deadline covers both the start and the run, so time spent starting is taken from
 * the time left to finish.
 */
#include "ProcessCommandRunner.h"

#include <QDeadlineTimer>
#include <QProcess>

ProcessCommandRunner::ProcessCommandRunner() : m_env(QProcessEnvironment::systemEnvironment())
{}

ProcessCommandRunner::ProcessCommandRunner(const QProcessEnvironment& env) : m_env(env)
{}

CommandRunner::Result ProcessCommandRunner::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    Result result;
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);

    const QDeadlineTimer deadline(qMax(timeoutMs, 1)); // never "forever"
    if (!process.waitForStarted(int(deadline.remainingTime()))) {
        return result; // not installed, not executable, or no time left
    }
    // With a limit of 3000 ms and a start that took 200, 2800 are left here. A negative number
    // would mean waiting without limit, hence the floor of 0.
    if (!process.waitForFinished(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
        process.kill();
        // kill() only sends the signal, so this gives the process up to a second to end before the
        // QProcess is destroyed.
        process.waitForFinished(1000);
        return result;
    }
    result.output = process.readAllStandardOutput();
    result.finished = process.exitStatus() == QProcess::NormalExit;
    // A crashed program has no exit code of its own and reports -1, but the output read so far is
    // kept.
    result.exitCode = result.finished ? process.exitCode() : -1;
    return result;
}
