/*
 * Bounds each wait on a child process, going from a polite request to a kill.
 */
#include "ProcessWaits.h"

#include <QProcess>

namespace {

// How long a killed process may take to be reaped.
constexpr int ReapMs = 5000;

} // namespace

bool finishWithin(QProcess& process, int timeoutMs)
{
    if (process.waitForFinished(timeoutMs))
        return true;
    process.kill();
    process.waitForFinished(ReapMs);
    return false;
}

bool endedWell(const QProcess& process)
{
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void stopProcess(QProcess& process, int timeoutMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    finishWithin(process, timeoutMs);
}
