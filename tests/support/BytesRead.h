#pragma once

#include <QByteArray>
#include <QFile>

#include <optional>

// How many bytes this process has read through read() and its kin so far (the kernel's "rchar" count), or nothing
// where /proc/self/io is not there. Reading the count costs a few hundred bytes of it.
inline std::optional<qint64> BytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return std::nullopt;
}
