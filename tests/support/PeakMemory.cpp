#include "PeakMemory.h"

#include <QFile>

namespace {

// A "Vm...:   1234 kB" line of /proc/self/status, in bytes; -1 when missing.
qint64 StatusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

PeakMemory::PeakMemory()
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    // "5" resets the peak resident size to the current one (Linux 4.0 and later).
    m_valid = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1 && reset.flush();
    m_start = StatusBytes("VmRSS");
    m_valid = m_valid && m_start >= 0;
}

qint64 PeakMemory::GrowthMiB() const
{
    return (StatusBytes("VmHWM") - m_start) / (1024 * 1024);
}
