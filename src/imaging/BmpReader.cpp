#include "BmpReader.h"

#include "platform/FileAccess.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace {

using BmpReader::Status;

constexpr qint64 FileHeaderSize = 14;
// Enough for the file header, the largest information header and its masks; the palette is not needed to
// check the headers.
constexpr qint64 HeaderPrefixSize = FileHeaderSize + 124 + 16;

enum class Encoding
{
    Rgb,
    BitFields,
    Rle8,
    Rle4
};

// Only one unbroken run of bits (or none) makes sense as a colour channel.
bool IsContiguous(quint32 mask)
{
    if (mask == 0)
        return true;
    const int shift = std::countr_zero(mask);
    return (quint64(mask) >> shift) == (quint64(1) << std::popcount(mask)) - 1;
}

// One colour channel of a bit-field pixel.
struct Channel
{
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;
    std::vector<uchar> table; // value -> 8 bits, for channels of up to 16 bits

    void Set(quint32 m)
    {
        mask = m;
        table.clear();
        if (m == 0) {
            shift = 0;
            bits = 0;
            return;
        }
        shift = std::countr_zero(m);
        bits = std::popcount(m);
        if (bits <= 16) {
            const quint32 max = (quint32(1) << bits) - 1;
            table.resize(max + 1);
            for (quint32 v = 0; v <= max; ++v)
                table[v] = uchar(Scale(v));
        }
    }
    // Scales a channel of any width to 0..255, rounding to nearest.
    quint32 Scale(quint32 v) const
    {
        const quint64 max = (quint64(1) << bits) - 1;
        return quint32((quint64(v) * 255 + max / 2) / max);
    }
    int Value(quint32 pixel) const
    {
        if (bits == 0)
            return 0;
        const quint32 v = (pixel & mask) >> shift;
        return table.empty() ? int(Scale(v)) : table[v];
    }
};

struct Header
{
    qint64 fileSize = 0;
    qint64 dataOffset = 0;
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    Encoding encoding = Encoding::Rgb;
    std::array<quint32, 3> masks{};
    qint64 paletteOffset = 0;
    int paletteEntries = 0;
    int paletteEntrySize = 4;
    qint64 stride = 0; // uncompressed rows only
    PixelFormat format = PixelFormat::Device;

    // The bytes from the start of the file the pixels need: exact for uncompressed data; for RLE the rest of
    // the file, but never more than any sane encoder produces for this size.
    qint64 BytesNeeded() const
    {
        if (encoding == Encoding::Rle8 || encoding == Encoding::Rle4) {
            const qint64 cap = 4 * (qint64(width) * height + height) + 16;
            return std::min(fileSize, dataOffset + cap);
        }
        return dataOffset + stride * height;
    }
};

quint16 Le16(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 Le32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

qint32 LeS32(const uchar* p)
{
    return qint32(Le32(p));
}

// Checks the headers in the first `available` bytes of a file of fileSize bytes. Reads nothing beyond
// `available` and accepts only a layout whose every part lies inside the file.
bool ParseHeader(const uchar* data, qint64 available, qint64 fileSize, Header& h)
{
    if (available < FileHeaderSize + 4 || available > fileSize)
        return false;
    if (data[0] != 'B' || data[1] != 'M')
        return false;
    h.fileSize = fileSize;
    h.dataOffset = Le32(data + 10);
    const quint32 headerSize = Le32(data + 14);
    const uchar* info = data + FileHeaderSize;

    const bool core = headerSize == 12;
    const bool os2 = headerSize == 16 || headerSize == 64;
    if (!core && !os2 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        return false;
    if (FileHeaderSize + qint64(headerSize) > available)
        return false;

    qint64 width = 0;
    qint64 height = 0;
    int planes = 0;
    quint32 compression = 0;
    quint32 colorsUsed = 0;
    if (core) {
        width = Le16(info + 4);
        height = Le16(info + 6);
        planes = Le16(info + 8);
        h.bitCount = Le16(info + 10);
        h.paletteEntrySize = 3;
    } else {
        width = LeS32(info + 4);
        height = LeS32(info + 8);
        planes = Le16(info + 12);
        h.bitCount = Le16(info + 14);
        if (headerSize >= 40) {
            compression = Le32(info + 16);
            colorsUsed = Le32(info + 32);
        }
    }
    if (planes != 1 || width <= 0 || height == 0)
        return false;
    h.topDown = height < 0;
    height = std::abs(height);
    if (width > BmpReader::MaxPixels || height > BmpReader::MaxPixels || width * height > BmpReader::MaxPixels)
        return false;
    h.width = int(width);
    h.height = int(height);

    // OS/2 2.x gives compression 3 and 4 other meanings (Huffman 1D, RLE24), neither supported.
    qint64 maskBytes = 0;
    switch (compression) {
    case 0:
        h.encoding = Encoding::Rgb;
        break;
    case 1:
        h.encoding = Encoding::Rle8;
        break;
    case 2:
        h.encoding = Encoding::Rle4;
        break;
    case 3: // BI_BITFIELDS
    case 6: // BI_ALPHABITFIELDS
        if (os2)
            return false;
        h.encoding = Encoding::BitFields;
        if (headerSize == 40)
            maskBytes = compression == 3 ? 12 : 16;
        break;
    default: // BI_JPEG, BI_PNG and anything unknown
        return false;
    }

    switch (h.encoding) {
    case Encoding::Rgb:
        if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 &&
            h.bitCount != 32)
            return false;
        break;
    case Encoding::BitFields:
        if (h.bitCount != 16 && h.bitCount != 32)
            return false;
        break;
    case Encoding::Rle8:
        if (h.bitCount != 8 || h.topDown)
            return false;
        break;
    case Encoding::Rle4:
        if (h.bitCount != 4 || h.topDown)
            return false;
        break;
    }

    // Masks: after a 40-byte header, inside the larger ones.
    if (h.encoding == Encoding::BitFields) {
        if (FileHeaderSize + headerSize + maskBytes > available)
            return false;
        h.masks = {Le32(info + 40), Le32(info + 44), Le32(info + 48)};
        if (h.masks[0] == 0 && h.masks[1] == 0 && h.masks[2] == 0)
            return false;
        for (quint32 mask : h.masks)
            if (!IsContiguous(mask) || (h.bitCount == 16 && mask > 0xFFFF))
                return false;
    } else if (h.bitCount == 16) {
        h.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (h.bitCount == 32) {
        h.masks = {0xFF0000, 0xFF00, 0xFF};
    }

    h.paletteOffset = FileHeaderSize + headerSize + maskBytes;
    if (h.dataOffset < h.paletteOffset || h.dataOffset >= fileSize)
        return false;
    if (h.bitCount <= 8) {
        const quint32 full = quint32(1) << h.bitCount;
        const quint32 wanted = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
        const qint64 room = (h.dataOffset - h.paletteOffset) / h.paletteEntrySize;
        h.paletteEntries = int(std::min<qint64>(wanted, room));
        if (h.paletteEntries == 0)
            return false;
        if (h.paletteOffset + qint64(h.paletteEntries) * h.paletteEntrySize > fileSize)
            return false;
    }

    const bool rle = h.encoding == Encoding::Rle8 || h.encoding == Encoding::Rle4;
    if (rle && qint64(h.width) * h.height >
                   std::max(BmpReader::SmallRlePixels, (fileSize - h.dataOffset) / 2 * BmpReader::RlePixelsPerTwoBytes))
        return false;
    if (!rle) {
        h.stride = (qint64(h.width) * h.bitCount + 31) / 32 * 4;
        if (h.stride * h.height > fileSize - h.dataOffset)
            return false;
    }

    switch (h.bitCount) {
    case 1:
        h.format = PixelFormat::Bits1;
        break;
    case 4:
        h.format = PixelFormat::Bits4;
        break;
    case 8:
        h.format = PixelFormat::Bits8;
        break;
    case 16:
        if (h.masks == std::array<quint32, 3>{0x7C00, 0x03E0, 0x001F})
            h.format = PixelFormat::Bits15;
        else if (h.masks == std::array<quint32, 3>{0xF800, 0x07E0, 0x001F})
            h.format = PixelFormat::Bits16;
        else
            h.format = PixelFormat::Custom;
        break;
    case 24:
        h.format = PixelFormat::Bits24;
        break;
    default:
        h.format =
            h.masks == std::array<quint32, 3>{0xFF0000, 0xFF00, 0xFF} ? PixelFormat::Bits32 : PixelFormat::Custom;
        break;
    }
    return true;
}

// The palette as a full 256-entry table: entries the file does not give stay black, so any index is safe.
// paletteBytes holds the file's bytes from h.paletteOffset on.
std::array<QRgb, 256> ReadPalette(const uchar* paletteBytes, const Header& h)
{
    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    const uchar* p = paletteBytes;
    for (int i = 0; i < h.paletteEntries; ++i, p += h.paletteEntrySize)
        palette[i] = qRgb(p[2], p[1], p[0]);
    return palette;
}

qint64 PaletteBytes(const Header& h)
{
    return qint64(h.paletteEntries) * h.paletteEntrySize;
}

// Turns rows of uncompressed pixel data into 32-bit pixels, the same way for whole and sampled decodes.
class RowConverter
{
public:
    RowConverter(const Header& h, const std::array<QRgb, 256>& palette)
        : m_palette(palette), m_bits(h.bitCount), m_perByte(h.bitCount < 8 ? 8 / h.bitCount : 1),
          m_indexMask((1u << std::min(h.bitCount, 8)) - 1),
          m_plain32(h.bitCount == 32 && h.format == PixelFormat::Bits32)
    {
        if (h.bitCount == 16 || (h.bitCount == 32 && !m_plain32))
            for (int c = 0; c < 3; ++c)
                m_channels[c].Set(h.masks[c]);
    }

    // out[i] := the pixel in column column(i) of the row at src, for i < count.
    template <class Column> void Convert(const uchar* src, int count, Column column, QRgb* out) const
    {
        switch (m_bits) {
        case 1:
        case 4:
        case 8:
            for (int i = 0; i < count; ++i) {
                const int x = column(i);
                const int shift = 8 - m_bits * (x % m_perByte + 1);
                out[i] = m_palette[(src[x / m_perByte] >> shift) & m_indexMask];
            }
            break;
        case 16:
            for (int i = 0; i < count; ++i)
                out[i] = FromMasks(Le16(src + 2 * qsizetype(column(i))));
            break;
        case 24:
            for (int i = 0; i < count; ++i) {
                const uchar* p = src + 3 * qsizetype(column(i));
                out[i] = qRgb(p[2], p[1], p[0]);
            }
            break;
        default:
            if (m_plain32) {
                for (int i = 0; i < count; ++i) {
                    const uchar* p = src + 4 * qsizetype(column(i));
                    out[i] = qRgb(p[2], p[1], p[0]);
                }
            } else {
                for (int i = 0; i < count; ++i)
                    out[i] = FromMasks(Le32(src + 4 * qsizetype(column(i))));
            }
            break;
        }
    }

private:
    QRgb FromMasks(quint32 v) const
    {
        return qRgb(m_channels[0].Value(v), m_channels[1].Value(v), m_channels[2].Value(v));
    }

    const std::array<QRgb, 256>& m_palette;
    std::array<Channel, 3> m_channels;
    int m_bits;
    int m_perByte;
    uint m_indexMask;
    bool m_plain32;
};

void DecodeUncompressed(const uchar* data, const Header& h, QImage& image)
{
    const auto palette = ReadPalette(data + h.paletteOffset, h);
    const RowConverter converter(h, palette);
    for (int row = 0; row < h.height; ++row) {
        const uchar* src = data + h.dataOffset + h.stride * row;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(h.topDown ? row : h.height - 1 - row));
        converter.Convert(
            src, h.width, [](int x) { return x; }, dst);
    }
}

// Decodes an RLE8 or RLE4 stream from data[h.dataOffset] to data[size]. Never writes outside the picture and
// stops quietly where the stream ends.
void DecodeRle(const uchar* data, qint64 size, const Header& h, QImage& image)
{
    const auto palette = ReadPalette(data + h.paletteOffset, h);
    const bool rle4 = h.encoding == Encoding::Rle4;
    image.fill(qRgb(0, 0, 0));
    qint64 pos = h.dataOffset;
    int x = 0;
    int y = 0; // rows counted from the bottom
    auto put = [&](uint index) {
        if (x < h.width)
            reinterpret_cast<QRgb*>(image.scanLine(h.height - 1 - y))[x++] = palette[index];
    };
    while (pos + 2 <= size && y < h.height) {
        const int count = data[pos];
        const int value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < h.width; ++i)
                put(rle4 ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
        } else if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta: move right and up
            if (pos + 2 > size)
                break;
            x = std::min(x + data[pos], h.width);
            y += data[pos + 1];
            pos += 2;
        } else { // absolute run of `value` pixels, padded to a whole word
            const qint64 bytes = rle4 ? (value + 1) / 2 : value;
            const qint64 present = std::min(bytes, size - pos);
            for (int i = 0; i < value && x < h.width; ++i) {
                const qint64 byte = rle4 ? i / 2 : i;
                if (byte >= present)
                    break;
                const uint b = data[pos + byte];
                put(rle4 ? (i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
            }
            pos += (bytes + 1) / 2 * 2;
        }
    }
}

// Decodes a whole file whose headers passed ParseHeader; size covers at least h.BytesNeeded().
bool Decode(const uchar* data, qint64 size, const Header& h, Bitmap& target)
{
    QImage image(h.width, h.height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    if (h.encoding == Encoding::Rle8 || h.encoding == Encoding::Rle4)
        DecodeRle(data, size, h, image);
    else
        DecodeUncompressed(data, h, image);
    target.Assign(std::move(image), h.format);
    return true;
}

// Where a sampled decode reads its bytes: the file's bytes in memory, or an open file read a part at a time.
class ByteSource
{
public:
    explicit ByteSource(const QByteArray& data)
        : m_data(reinterpret_cast<const uchar*>(data.constData())), m_size(data.size())
    {}
    explicit ByteSource(QFile& file) : m_file(&file), m_size(file.size()) {}

    qint64 Size() const { return m_size; }

    // The length bytes at offset: a pointer into the bytes in memory, or read from the file into buffer (whose
    // memory is reused from one read to the next). Null when they cannot all be read.
    const uchar* Read(qint64 offset, qint64 length, std::vector<uchar>& buffer) const
    {
        if (offset < 0 || length <= 0 || offset > m_size - length)
            return nullptr;
        if (m_data != nullptr)
            return m_data + offset;
        if (!m_file->seek(offset))
            return nullptr;
        buffer.resize(size_t(length));
        if (m_file->read(reinterpret_cast<char*>(buffer.data()), length) != length)
            return nullptr;
        return buffer.data();
    }

private:
    QFile* m_file = nullptr;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
};

// An RLE stream between two offsets of a source, read a chunk at a time.
class ChunkedStream
{
public:
    ChunkedStream(const ByteSource& source, qint64 begin, qint64 end) : m_source(source), m_pos(begin), m_end(end) {}

    qint64 Position() const { return m_pos; }
    qint64 End() const { return m_end; }
    // Makes the next n bytes readable at Data(); n is at most RleChunkBytes and never goes past End(). False
    // when they cannot be read.
    bool Need(qint64 n)
    {
        if (m_chunk != nullptr && m_pos >= m_chunkStart && m_pos + n <= m_chunkEnd)
            return true;
        const qint64 length = std::min(BmpReader::RleChunkBytes, m_end - m_pos);
        m_chunk = m_source.Read(m_pos, length, m_buffer);
        m_chunkStart = m_pos;
        m_chunkEnd = m_pos + length;
        return m_chunk != nullptr && n <= length;
    }
    const uchar* Data() const { return m_chunk + (m_pos - m_chunkStart); }
    void Advance(qint64 n) { m_pos += n; }

private:
    const ByteSource& m_source;
    std::vector<uchar> m_buffer;
    const uchar* m_chunk = nullptr;
    qint64 m_chunkStart = 0;
    qint64 m_chunkEnd = 0;
    qint64 m_pos;
    qint64 m_end;
};

// The part [first, last) of 0..count whose positions offset + index fall inside 0..limit.
void VisibleRange(qint64 offset, qint64 count, qint64 limit, qint64& first, qint64& last)
{
    first = std::clamp<qint64>(-offset, 0, count);
    last = std::clamp<qint64>(limit - offset, first, count);
}

// The arguments of a sampled decode and the part of them that lands inside the target.
struct Sampling
{
    QImage& target;
    const QRect& rect;
    const QVector<int>& columns;
    const QVector<int>& rows;
    qint64 firstColumn = 0;
    qint64 lastColumn = 0;
    qint64 firstRow = 0;
    qint64 lastRow = 0;

    int VisibleColumns() const { return int(lastColumn - firstColumn); }
    const int* VisibleSourceColumns() const { return columns.constData() + firstColumn; }
    // The first visible pixel of target row rect.top() + j.
    QRgb* Line(qint64 j) const
    {
        return reinterpret_cast<QRgb*>(target.scanLine(int(rect.top() + j))) + (rect.left() + firstColumn);
    }
};

Status SampleUncompressed(const ByteSource& source, const Header& h, const std::array<QRgb, 256>& palette,
                          const Sampling& s)
{
    const RowConverter converter(h, palette);
    const int count = s.VisibleColumns();
    const int* columns = s.VisibleSourceColumns();
    const auto column = [columns](int i) { return columns[i]; };
    const qint64 maxBandRows = std::max<qint64>(1, BmpReader::SampledBandBytes / h.stride);
    std::vector<uchar> buffer;
    const uchar* band = nullptr;
    int bandFirst = 0; // the picture rows the band holds
    int bandLast = -1;
    qint64 bandFileRow = 0; // the band's first row in file order
    int written = -1;
    for (qint64 j = s.firstRow; j < s.lastRow; ++j) {
        const int wanted = s.rows[j];
        QRgb* line = s.Line(j);
        if (wanted == written) {
            // Same source row as the target row above (enlarging): copy what was written there.
            std::memcpy(line, s.Line(j - 1), size_t(count) * sizeof(QRgb));
            continue;
        }
        if (wanted < bandFirst || wanted > bandLast) {
            // The band runs over the consecutive rows the next target rows sample, within the band size; rows
            // nobody samples are seeked over.
            int last = wanted;
            for (qint64 k = j + 1; k < s.lastRow; ++k) {
                const int next = s.rows[k];
                if (next == last)
                    continue;
                if (next != last + 1 || next - wanted + 1 > maxBandRows)
                    break;
                last = next;
            }
            // A top-down file holds the rows in picture order, a bottom-up one in reverse, from its end back.
            bandFileRow = h.topDown ? wanted : h.height - 1 - last;
            band = source.Read(h.dataOffset + h.stride * bandFileRow, h.stride * (last - wanted + 1), buffer);
            if (band == nullptr)
                return Status::DataFailed;
            bandFirst = wanted;
            bandLast = last;
        }
        const qint64 fileRow = h.topDown ? wanted : h.height - 1 - wanted;
        converter.Convert(band + h.stride * (fileRow - bandFileRow), count, column, line);
        written = wanted;
    }
    return Status::Ok;
}

// The stream decoding of DecodeRle, holding one picture row: each finished row goes to the target rows that
// sample it, and the decode stops once the topmost sampled row is written.
Status SampleRle(const ByteSource& source, const Header& h, const std::array<QRgb, 256>& palette, const Sampling& s)
{
    const bool rle4 = h.encoding == Encoding::Rle4;
    const QRgb black = qRgb(0, 0, 0);
    const int count = s.VisibleColumns();
    const int* columns = s.VisibleSourceColumns();
    ChunkedStream in(source, h.dataOffset, std::min(source.Size(), h.BytesNeeded()));
    std::vector<QRgb> row(size_t(h.width), black);

    // Target rows are sorted by source row: they are written from the bottom up as the stream paints the rows.
    qint64 next = s.lastRow - 1;
    const auto wants = [&](int pictureRow) { return next >= s.firstRow && s.rows[next] == pictureRow; };
    const auto writeRow = [&](int pictureRow, bool blank) {
        for (; wants(pictureRow); --next) {
            QRgb* line = s.Line(next);
            if (blank) {
                std::fill_n(line, count, black);
            } else {
                for (int i = 0; i < count; ++i)
                    line[i] = row[size_t(columns[i])];
            }
        }
    };

    int x = 0;
    int y = 0; // rows counted from the bottom
    bool rowWanted = wants(h.height - 1);
    // Ends row y and goes up to row `to`: the rows in between were never painted and are black.
    const auto moveUp = [&](int to) {
        writeRow(h.height - 1 - y, false);
        if (rowWanted)
            std::fill(row.begin(), row.end(), black);
        for (int r = y + 1; r < std::min(to, h.height); ++r)
            writeRow(h.height - 1 - r, true);
        y = to;
        rowWanted = y < h.height && wants(h.height - 1 - y);
    };
    const auto put = [&](uint index) {
        if (x < h.width) {
            if (rowWanted)
                row[size_t(x)] = palette[index];
            ++x;
        }
    };

    while (in.Position() + 2 <= in.End() && y < h.height && next >= s.firstRow) {
        if (!in.Need(2))
            return Status::DataFailed;
        const int runLength = in.Data()[0];
        const int value = in.Data()[1];
        in.Advance(2);
        if (runLength > 0) {
            for (int i = 0; i < runLength && x < h.width; ++i)
                put(rle4 ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
        } else if (value == 0) { // end of line
            moveUp(y + 1);
            x = 0;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta: move right and up
            if (in.Position() + 2 > in.End())
                break;
            if (!in.Need(2))
                return Status::DataFailed;
            const int dx = in.Data()[0];
            const int dy = in.Data()[1];
            in.Advance(2);
            x = std::min(x + dx, h.width);
            if (dy > 0)
                moveUp(y + dy);
        } else { // absolute run of `value` pixels, padded to a whole word
            const qint64 bytes = rle4 ? (value + 1) / 2 : value;
            const qint64 present = std::min(bytes, in.End() - in.Position());
            if (present > 0 && !in.Need(present))
                return Status::DataFailed;
            const uchar* data = in.Data();
            for (int i = 0; i < value && x < h.width; ++i) {
                const qint64 byte = rle4 ? i / 2 : i;
                if (byte >= present)
                    break;
                const uint b = data[byte];
                put(rle4 ? (i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
            }
            in.Advance((bytes + 1) / 2 * 2);
        }
    }
    // Where the stream stops, the row being painted ends and the rows above it stay black.
    if (y < h.height)
        moveUp(h.height);
    return Status::Ok;
}

Status DecodeSampledFrom(const ByteSource& source, QImage& target, const QRect& rect, const QVector<int>& sourceColumns,
                         const QVector<int>& sourceRows, QSize* size)
{
    const QImage::Format format = target.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return Status::InvalidArguments;
    // Widths from the corners in 64 bits: QRect::width() can overflow for extreme rectangles.
    const qint64 rectWidth = qint64(rect.right()) - rect.left() + 1;
    const qint64 rectHeight = qint64(rect.bottom()) - rect.top() + 1;
    if (rectWidth < 0 || rectHeight < 0 || sourceColumns.size() != rectWidth || sourceRows.size() != rectHeight)
        return Status::InvalidArguments;
    if (!std::is_sorted(sourceRows.cbegin(), sourceRows.cend()))
        return Status::InvalidArguments;

    // A zero-length file is a picture of 0 x 0 pixels, which only an empty rectangle samples.
    Header h;
    std::vector<uchar> headerBuffer;
    if (source.Size() > 0) {
        const qint64 prefixSize = std::min(source.Size(), HeaderPrefixSize);
        const uchar* prefix = source.Read(0, prefixSize, headerBuffer);
        if (prefix == nullptr || !ParseHeader(prefix, prefixSize, source.Size(), h))
            return Status::HeaderFailed;
    }
    if (size != nullptr)
        *size = QSize(h.width, h.height);
    const auto outside = [](const QVector<int>& values, int limit) {
        return std::any_of(values.cbegin(), values.cend(), [limit](int v) { return v < 0 || v >= limit; });
    };
    if (outside(sourceColumns, h.width) || outside(sourceRows, h.height))
        return Status::InvalidArguments;

    Sampling s{target, rect, sourceColumns, sourceRows};
    VisibleRange(rect.left(), rectWidth, target.width(), s.firstColumn, s.lastColumn);
    VisibleRange(rect.top(), rectHeight, target.height(), s.firstRow, s.lastRow);
    if (s.firstColumn >= s.lastColumn || s.firstRow >= s.lastRow)
        return Status::Ok; // nothing of the rectangle lies in the target

    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    if (h.paletteEntries > 0) {
        std::vector<uchar> paletteBuffer;
        const uchar* bytes = source.Read(h.paletteOffset, PaletteBytes(h), paletteBuffer);
        if (bytes == nullptr)
            return Status::DataFailed;
        palette = ReadPalette(bytes, h);
    }
    if (h.encoding == Encoding::Rle8 || h.encoding == Encoding::Rle4)
        return SampleRle(source, h, palette, s);
    return SampleUncompressed(source, h, palette, s);
}

} // namespace

namespace BmpReader {

bool LoadFromData(const QByteArray& data, Bitmap& target)
{
    if (data.isEmpty()) {
        target.Clear();
        return true;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    Header h;
    if (!ParseHeader(bytes, std::min<qint64>(data.size(), HeaderPrefixSize), data.size(), h))
        return false;
    return Decode(bytes, std::min<qint64>(data.size(), h.BytesNeeded()), h, target);
}

bool LoadFromFile(const QString& path, Bitmap& target)
{
    QFile file;
    if (!FileAccess::OpenRegular(path, file))
        return false;
    const qint64 fileSize = file.size();
    if (fileSize == 0) {
        target.Clear();
        return true;
    }
    const QByteArray prefix = file.read(std::min(fileSize, HeaderPrefixSize));
    Header h;
    if (!ParseHeader(reinterpret_cast<const uchar*>(prefix.constData()), prefix.size(), fileSize, h))
        return false;
    // Only the bytes the pixels need are read: trailing data (profiles, junk) costs nothing.
    const qint64 needed = h.BytesNeeded();
    if (!file.seek(0))
        return false;
    QByteArray data = file.read(needed);
    if (data.size() != needed)
        return false;
    return Decode(reinterpret_cast<const uchar*>(data.constData()), needed, h, target);
}

bool ReadHeader(const QString& path, int& width, int& height)
{
    PixelFormat format = PixelFormat::Device;
    return ReadHeader(path, width, height, format);
}

bool ReadHeader(const QString& path, int& width, int& height, PixelFormat& format)
{
    QFile file;
    if (!FileAccess::OpenRegular(path, file))
        return false;
    const ByteSource source(file);
    if (source.Size() == 0) {
        width = 0;
        height = 0;
        format = PixelFormat::Device;
        return true;
    }
    std::vector<uchar> buffer;
    const qint64 prefixSize = std::min(source.Size(), HeaderPrefixSize);
    const uchar* prefix = source.Read(0, prefixSize, buffer);
    Header h;
    if (prefix == nullptr || !ParseHeader(prefix, prefixSize, source.Size(), h))
        return false;
    width = h.width;
    height = h.height;
    format = h.format;
    return true;
}

Status DecodeSampled(const QString& path, QImage& target, const QRect& rect, const QVector<int>& sourceColumns,
                     const QVector<int>& sourceRows, QSize* size)
{
    QFile file;
    if (!FileAccess::OpenRegular(path, file))
        return Status::HeaderFailed;
    return DecodeSampledFrom(ByteSource(file), target, rect, sourceColumns, sourceRows, size);
}

Status DecodeSampled(const QByteArray& data, QImage& target, const QRect& rect, const QVector<int>& sourceColumns,
                     const QVector<int>& sourceRows, QSize* size)
{
    return DecodeSampledFrom(ByteSource(data), target, rect, sourceColumns, sourceRows, size);
}

} // namespace BmpReader
