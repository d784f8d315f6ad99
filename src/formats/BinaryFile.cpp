/*
 * Opens a regular file, hands out byte ranges from it and decodes integers of either byte order
 * from a buffer. The constructor takes the size once, and Read tests each request against it.
 * Failures come back as an empty optional, never as partial data.
 */
#include "BinaryFile.h"

#include "platform/FileAccess.h"

#include <limits>

namespace {

template <typename T> std::optional<T> ReadInteger(const QByteArray& data, quint64 offset, bool bigEndian)
{
    const quint64 size = quint64(data.size());
    if (offset > size || size - offset < sizeof(T))
        return std::nullopt;
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        // The most significant byte is taken first: little-endian bytes 34 12 are read at index 1,
        // then 0, giving 0x1234.
        const size_t index = bigEndian ? i : sizeof(T) - 1 - i;
        value = T(value << 8) | T(quint8(data[qsizetype(offset + index)]));
    }
    return value;
}

} // namespace

BinaryFile::BinaryFile(const QString& path)
{
    // Only regular files: a folder or a device has no meaningful size to check reads against, and a FIFO would
    // never answer.
    m_open = FileAccess::OpenRegular(path, m_file);
    if (m_open)
        m_size = quint64(m_file.size());
}

std::optional<QByteArray> BinaryFile::Read(quint64 offset, quint64 length) const
{
    // Subtracting, rather than adding offset and length, keeps a huge value from wrapping round
    // and passing the check.
    if (!m_open || offset > m_size || m_size - offset < length || length > quint64(std::numeric_limits<int>::max()))
        return std::nullopt;
    if (!m_file.seek(qint64(offset)))
        return std::nullopt;
    QByteArray bytes = m_file.read(qint64(length));
    if (quint64(bytes.size()) != length)
        return std::nullopt;
    return bytes;
}

std::optional<quint16> BinaryFile::U16(const QByteArray& data, quint64 offset, bool bigEndian)
{
    return ReadInteger<quint16>(data, offset, bigEndian);
}

std::optional<quint32> BinaryFile::U32(const QByteArray& data, quint64 offset, bool bigEndian)
{
    return ReadInteger<quint32>(data, offset, bigEndian);
}

std::optional<quint64> BinaryFile::U64(const QByteArray& data, quint64 offset, bool bigEndian)
{
    return ReadInteger<quint64>(data, offset, bigEndian);
}
