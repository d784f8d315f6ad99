/*
 * Turns the bytes of an `xwd` dump into an image. Decode() reads the header as big-endian numbers,
 * checks the sizes they give against the length of the dump before it touches a pixel, then puts
 * each pixel together in the dump's byte order and splits it by the colour masks.
 */
#include "XwdImage.h"

#include <QtEndian>

namespace XwdImage {

namespace {

constexpr int HeaderFields = 25;
constexpr int ColorEntrySize = 12;

// Counts the zero bits below the mask: 0xFF0000 gives 16. A zero mask gives 0; without the test
// for it the loop would not end.
int shiftOf(quint32 mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

QImage Decode(const QByteArray& dump)
{
    if (dump.size() < HeaderFields * 4)
        return {};
    quint32 h[HeaderFields];
    for (int i = 0; i < HeaderFields; ++i)
        h[i] = qFromBigEndian<quint32>(dump.constData() + i * 4);
    const quint32 headerSize = h[0], format = h[2], width = h[4], height = h[5], byteOrder = h[7];
    const quint32 bitsPerPixel = h[11], bytesPerLine = h[12], redMask = h[14], greenMask = h[15], blueMask = h[16];
    const quint32 colors = h[19];
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 || width > 16384 ||
        height > 16384)
        return {};
    const qint64 offset = qint64(headerSize) + qint64(colors) * ColorEntrySize;
    // Worked out in 64 bits, so large header values cannot wrap round and pass as fitting.
    if (offset < 0 || offset + qint64(bytesPerLine) * height > dump.size() ||
        qint64(bytesPerLine) * 8 < qint64(width) * bitsPerPixel)
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    const int bytes = int(bitsPerPixel / 8);
    const int rs = shiftOf(redMask), gs = shiftOf(greenMask), bs = shiftOf(blueMask);
    for (quint32 y = 0; y < height; ++y) {
        const uchar* line = reinterpret_cast<const uchar*>(dump.constData() + offset + qint64(y) * bytesPerLine);
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const uchar* p = line + x * bytes;
            quint32 value = 0;
            // Bytes 01 02 03 make 0x030201 with byte order 0, otherwise 0x010203.
            for (int b = 0; b < bytes; ++b)
                value |= quint32(p[b]) << (byteOrder == 0 ? 8 * b : 8 * (bytes - 1 - b));
            out[x] = qRgb(int((value & redMask) >> rs), int((value & greenMask) >> gs), int((value & blueMask) >> bs));
        }
    }
    return image;
}

} // namespace XwdImage
