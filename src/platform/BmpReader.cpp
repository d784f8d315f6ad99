/*
 * Turns the bytes of a bitmap file into a 32-bit QImage in two stages: ParseHeader checks the
 * headers and fills a Header, then Decode allocates the picture and fills it as that Header
 * directs. The decoding loops repeat few of the checks, so they need a Header that ParseHeader
 * accepted for the same file and a buffer reaching BytesNeeded(). LoadFromFile reads a short
 * prefix for the check and then the needed part, while ReadHeader stops after the check. Unless
 * the input is empty, the target changes only once decoding is over.
 */
#include "BmpReader.h"

#include "FileAccess.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace {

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
    // For 0x07E0 the shift is 5, leaving 0x3F, which equals (1 << 6) - 1 for six set bits; 0x0500
    // leaves 5 against 3 and fails. Shifting in 64 bits keeps a mask of all 32 bits in range.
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
        // Value takes an empty table to mean a channel too wide for one, so an old table must not
        // survive here.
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
        // Needs bits above zero, or this divides by zero; Value returns early for an absent
        // channel. With 5 bits, 16 gives (4080 + 15) / 31 = 132 and 31 gives 255.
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

// Usable only after ParseHeader returned true, as a refused file may leave it half filled. Width
// and height are then positive, with the sign of the stored height kept in topDown. The masks run
// red, green, blue, and paletteEntries stays 0 above 8 bits per pixel.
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

// Heights can be negative for top-down pictures: the bytes 9C FF FF FF read as -100.
qint32 LeS32(const uchar* p)
{
    return qint32(Le32(p));
}

// Checks the headers in the first `available` bytes of a file of fileSize bytes. Reads nothing beyond
// `available` and accepts only a layout whose every part lies inside the file.
bool ParseHeader(const uchar* data, qint64 available, qint64 fileSize, Header& h)
{
    // These 18 bytes cover the signature, the data offset and the header's own size field, all
    // read before the header's length is known.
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
    // Core sizes are unsigned 16-bit values, so such a picture is never top-down. Compression and
    // colour count stay 0, meaning uncompressed with a full palette.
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
    // The height is held in 64 bits, so even -2147483648 changes sign without overflow and is then
    // refused by the pixel limit. That limit also makes the narrowing to int below lossless.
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
        // One offset serves both placements: 40 bytes into the information header is just past a
        // 40-byte one and inside a larger one. A fourth mask is counted in maskBytes but not read.
        // One or two zero masks are accepted, and those channels decode as 0.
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
        // A colour count of 0 means the full palette. At 8 bits with 4-byte entries, a palette at
        // 54 and pixels at 454 leave room for 400 / 4 = 100 entries, so 100 are used even if 256
        // are wanted.
        const quint32 wanted = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
        const qint64 room = (h.dataOffset - h.paletteOffset) / h.paletteEntrySize;
        h.paletteEntries = int(std::min<qint64>(wanted, room));
        if (h.paletteEntries == 0)
            return false;
        if (h.paletteOffset + qint64(h.paletteEntries) * h.paletteEntrySize > fileSize)
            return false;
    }

    const bool rle = h.encoding == Encoding::Rle8 || h.encoding == Encoding::Rle4;
    // With 1000 bytes of data the limit is 500 * 255 = 127500 pixels: 300 x 300 passes and 400 x
    // 400 is refused.
    if (rle && qint64(h.width) * h.height >
                   std::max(BmpReader::SmallRlePixels, (fileSize - h.dataOffset) / 2 * BmpReader::RlePixelsPerTwoBytes))
        return false;
    if (!rle) {
        // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, and (240 + 31)
        // / 32 * 4 gives 32 bytes for 30 bytes of pixels.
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
        // At 16 bits this only labels the picture, since the pixels go through the channels either
        // way. At 32 bits the format also selects the direct copy in DecodeUncompressed.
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
std::array<QRgb, 256> ReadPalette(const uchar* data, const Header& h)
{
    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    const uchar* p = data + h.paletteOffset;
    // Entries are stored blue, green, red; stepping by the entry size skips the fourth byte where
    // there is one.
    for (int i = 0; i < h.paletteEntries; ++i, p += h.paletteEntrySize)
        palette[i] = qRgb(p[2], p[1], p[0]);
    return palette;
}

// Reads rows without bounds checks, relying on ParseHeader having found stride * height bytes
// after the data offset. File row 0 is the bottom line of the picture unless topDown is set.
void DecodeUncompressed(const uchar* data, const Header& h, QImage& image)
{
    const auto palette = ReadPalette(data, h);
    std::array<Channel, 3> channels;
    const bool plain32 = h.bitCount == 32 && h.format == PixelFormat::Bits32;
    if (h.bitCount == 16 || (h.bitCount == 32 && !plain32))
        for (int c = 0; c < 3; ++c)
            channels[c].Set(h.masks[c]);
    const int bits = h.bitCount;
    const int perByte = bits < 8 ? 8 / bits : 1;
    // Capping at 8 keeps the shift in range at 32 bits per pixel; the mask is used only for
    // palette indexes.
    const uint indexMask = (1u << std::min(bits, 8)) - 1;

    for (int row = 0; row < h.height; ++row) {
        const uchar* src = data + h.dataOffset + h.stride * row;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(h.topDown ? row : h.height - 1 - row));
        switch (bits) {
        case 1:
        case 4:
        case 8:
            for (int x = 0; x < h.width; ++x) {
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 reads byte 1 with
                // shift 8 - 4 * 2 = 0, the low half; x = 2 reads the same byte with shift 4.
                const int shift = 8 - bits * (x % perByte + 1);
                dst[x] = palette[(src[x / perByte] >> shift) & indexMask];
            }
            break;
        case 16:
            for (int x = 0; x < h.width; ++x) {
                const quint32 v = Le16(src + 2 * x);
                dst[x] = qRgb(channels[0].Value(v), channels[1].Value(v), channels[2].Value(v));
            }
            break;
        case 24:
            for (int x = 0; x < h.width; ++x, src += 3)
                dst[x] = qRgb(src[2], src[1], src[0]);
            break;
        default:
            if (plain32) {
                for (int x = 0; x < h.width; ++x, src += 4)
                    dst[x] = qRgb(src[2], src[1], src[0]);
            } else {
                for (int x = 0; x < h.width; ++x) {
                    const quint32 v = Le32(src + 4 * x);
                    dst[x] = qRgb(channels[0].Value(v), channels[1].Value(v), channels[2].Value(v));
                }
            }
            break;
        }
    }
}

// Decodes an RLE8 or RLE4 stream from data[h.dataOffset] to data[size]. Never writes outside the picture and
// stops quietly where the stream ends.
void DecodeRle(const uchar* data, qint64 size, const Header& h, QImage& image)
{
    const auto palette = ReadPalette(data, h);
    const bool rle4 = h.encoding == Encoding::Rle4;
    image.fill(qRgb(0, 0, 0));
    qint64 pos = h.dataOffset;
    int x = 0;
    int y = 0; // rows counted from the bottom
    // Guards only the column. The row is covered by the loop condition, because y changes only in
    // the end-of-line and delta branches, and both go straight back to that test.
    auto put = [&](uint index) {
        if (x < h.width)
            reinterpret_cast<QRgb*>(image.scanLine(h.height - 1 - y))[x++] = palette[index];
    };
    while (pos + 2 <= size && y < h.height) {
        const int count = data[pos];
        const int value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // An RLE4 run alternates the two halves of its value: count 5 with value 0x12 paints
            // 1, 2, 1, 2, 1.
            for (int i = 0; i < count && x < h.width; ++i)
                put(rle4 ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
        } else if (value == 0) { // end of line
            // This is the only place x returns to 0. A full row does not move on by itself, so
            // further pixels are dropped until this code arrives.
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta: move right and up
            if (pos + 2 > size)
                break;
            // Clamping x to the width makes later pixels of the row fall away in put. A y past the
            // top simply ends the loop.
            x = std::min(x + data[pos], h.width);
            y += data[pos + 1];
            pos += 2;
        } else { // absolute run of `value` pixels, padded to a whole word
            // For RLE4, 5 pixels take 3 bytes and the stream moves on by 4. When the file ends
            // inside the run, only the bytes present are painted.
            const qint64 bytes = rle4 ? (value + 1) / 2 : value;
            const qint64 present = std::min(bytes, size - pos);
            for (int i = 0; i < value && x < h.width; ++i) {
                const qint64 byte = rle4 ? i / 2 : i;
                if (byte >= present)
                    break;
                const uint b = data[pos + byte];
                put(rle4 ? (i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
            }
            // The whole run is skipped even if the row's end cut the painting short; otherwise its
            // leftover bytes would be read as codes.
            pos += (bytes + 1) / 2 * 2;
        }
    }
}

// Decodes a whole file whose headers passed ParseHeader; size covers at least h.BytesNeeded().
bool Decode(const uchar* data, qint64 size, const Header& h, Bitmap& target)
{
    QImage image(h.width, h.height, QImage::Format_RGB32);
    // QImage is null when its memory cannot be allocated; the target has not been touched yet.
    if (image.isNull())
        return false;
    if (h.encoding == Encoding::Rle8 || h.encoding == Encoding::Rle4)
        DecodeRle(data, size, h, image);
    else
        DecodeUncompressed(data, h, image);
    target.Assign(std::move(image), h.format);
    return true;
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
    // An RLE stream may end before its cap, so the size passed on is the end of the bytes that
    // DecodeRle may read.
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
    // Offsets in the Header count from the start of the file, so the headers are read again along
    // with the pixels.
    if (!file.seek(0))
        return false;
    QByteArray data = file.read(needed);
    // BytesNeeded() never exceeds the size seen at opening, so a shorter result means that the
    // read failed or the file shrank meanwhile.
    if (data.size() != needed)
        return false;
    return Decode(reinterpret_cast<const uchar*>(data.constData()), needed, h, target);
}

// The height is reported as positive even for a top-down file. Success does not promise that
// LoadFromFile will succeed, as reading the pixels or allocating the picture can still fail.
bool ReadHeader(const QString& path, int& width, int& height)
{
    QFile file;
    if (!FileAccess::OpenRegular(path, file))
        return false;
    const qint64 fileSize = file.size();
    if (fileSize == 0) {
        width = 0;
        height = 0;
        return true;
    }
    const QByteArray prefix = file.read(std::min(fileSize, HeaderPrefixSize));
    Header h;
    if (!ParseHeader(reinterpret_cast<const uchar*>(prefix.constData()), prefix.size(), fileSize, h))
        return false;
    width = h.width;
    height = h.height;
    return true;
}

} // namespace BmpReader
