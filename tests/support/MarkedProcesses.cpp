/*
 * Finds processes by scanning /proc for an exact environment entry, and ends them in two rounds of
 * signals. Nothing is remembered between steps: each one scans again, so it also meets processes
 * started since the last.
 */
#include "MarkedProcesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace MarkedProcesses {

QList<qint64> find(const QByteArray& entry)
{
    QList<qint64> found;
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        bool isProcess = false;
        const qint64 pid = name.toLongLong(&isProcess);
        // Leaving out the caller keeps end() from signalling the test itself when it carries the
        // entry too.
        if (!isProcess || pid == self) {
            continue;
        }
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        // Entries are separated by NUL and compared whole, so "HOME=/tmp/x" does not match
        // "HOME=/tmp/xy".
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(entry)) {
            found.append(pid);
        }
    }
    return found;
}

bool end(const QByteArray& entry, int graceMs)
{
    for (const qint64 pid : find(entry)) {
        ::kill(pid_t(pid), SIGTERM);
    }
    const QDeadlineTimer deadline(graceMs);
    while (!find(entry).isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(50);
    }
    for (const qint64 pid : find(entry)) {
        ::kill(pid_t(pid), SIGKILL);
    }
    const QDeadlineTimer killed(2000);
    while (!find(entry).isEmpty() && !killed.hasExpired()) {
        QThread::msleep(50);
    }
    return find(entry).isEmpty();
}

} // namespace MarkedProcesses
