#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// Read-only random access to a file where every read is checked against the file's size, and helpers that read
// fixed-size integers out of a buffer only when they lie inside it.
class BinaryFile
{
public:
    explicit BinaryFile(const QString& path);

    bool IsOpen() const { return m_open; }
    quint64 Size() const { return m_size; }
    // Exactly length bytes from offset, or nothing when they do not all lie inside the file.
    std::optional<QByteArray> Read(quint64 offset, quint64 length) const;

    static std::optional<quint16> U16(const QByteArray& data, quint64 offset, bool bigEndian = false);
    static std::optional<quint32> U32(const QByteArray& data, quint64 offset, bool bigEndian = false);
    static std::optional<quint64> U64(const QByteArray& data, quint64 offset, bool bigEndian = false);

private:
    mutable QFile m_file;
    quint64 m_size = 0;
    bool m_open = false;
};
