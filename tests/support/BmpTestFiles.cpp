/*
 * Turns a description of a bitmap into file bytes, and makes ready descriptions for run-length and
 * patterned pictures. RleClaiming and PatternedFile only fill in a BmpFile and leave the headers,
 * palette and offsets to Build. Build writes the fields as they are given, without checking them
 * against each other, so a test can make them disagree.
 */
#include "BmpTestFiles.h"

#include <algorithm>

namespace BmpTestFiles {

void Put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void Put32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// The info header, masks and palette are put together first, because the file header in front of
// them holds an offset that depends on their size.
QByteArray BmpFile::Build() const
{
    QByteArray info;
    Put32(info, headerSize);
    // The 12-byte header stores width and height in 16 bits, so larger values are cut to their low
    // half.
    if (headerSize == 12) {
        Put16(info, quint16(width));
        Put16(info, quint16(height));
        Put16(info, planes);
        Put16(info, bitCount);
    } else {
        Put32(info, quint32(width));
        Put32(info, quint32(height));
        Put16(info, planes);
        Put16(info, bitCount);
        if (headerSize >= 40) {
            Put32(info, compression);
            Put32(info, quint32(pixels.size()));
            Put32(info, 2835);
            Put32(info, 2835);
            Put32(info, colorsUsed);
            Put32(info, 0);
        }
        if (headerSize > 40) {
            // A larger header has room for four masks here; missing ones become zero and further
            // ones are dropped.
            for (int i = 0; i < 4; ++i)
                Put32(info, i < masks.size() ? masks[i] : 0);
        }
        // Brings the header to exactly the size it claims: with 108 bytes, 56 are written and 52
        // zeros follow.
        info.resize(headerSize, '\0');
    }
    if (headerSize == 40)
        for (quint32 mask : masks)
            Put32(info, mask);
    for (QRgb c : palette) {
        info.append(char(qBlue(c)));
        info.append(char(qGreen(c)));
        info.append(char(qRed(c)));
        if (headerSize != 12)
            info.append('\0');
    }
    QByteArray file = signature;
    // An explicit offset wins over the computed one. A 40-byte header with two colours gives 14 +
    // 40 + 8 = 62, and a shift of 4 makes it 66.
    const quint32 dataOffset = offset.value_or(quint32(14 + info.size() + offsetShift));
    Put32(file, quint32(14 + info.size() + pixels.size()));
    Put32(file, 0);
    Put32(file, dataOffset);
    file += info;
    // A positive shift adds a real gap, so the offset still leads to the pixels. A negative one
    // changes only the field.
    if (offsetShift > 0)
        file += QByteArray(offsetShift, '\0');
    file += pixels;
    return file;
}

QByteArray RleClaiming(int bitCount, int width, int height, qsizetype dataBytes)
{
    BmpFile file;
    file.width = width;
    file.height = height;
    file.bitCount = quint16(bitCount);
    file.compression = bitCount == 4 ? 2 : 1;
    file.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // Leaves one pair for the end mark: 5 bytes round up to three pairs, thus two runs, and 0
    // bytes still give the end mark alone.
    const qsizetype runs = std::max<qsizetype>(1, (dataBytes + 1) / 2) - 1;
    for (qsizetype i = 0; i < runs; ++i)
        file.pixels.append(bitCount == 4 ? "\xFF\x11" : "\xFF\x01", 2);
    file.pixels.append("\x00\x01", 2);
    return file.Build();
}

QByteArray PatternedFile(Patterned kind, int width, int height)
{
    BmpFile file;
    file.width = width;
    file.height = height;
    if (kind == Patterned::BottomUp24) {
        file.bitCount = 24;
        // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as 16.
        const qsizetype stride = (qsizetype(width) * 3 + 3) / 4 * 4;
        file.pixels = QByteArray(stride * height, '\0');
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x) {
                char* p = file.pixels.data() + row * stride + 3 * x;
                p[0] = char(x * 7 + row * 3);
                p[1] = char((x * 13) ^ (row * 5));
                p[2] = char((x + row) * 11);
            }
        return file.Build();
    }
    file.bitCount = 8;
    for (int i = 0; i < 256; ++i)
        file.palette.append(qRgb(i, 255 - i, (i * 7) & 0xFF));
    if (kind == Patterned::TopDown8) {
        // A negative height marks rows stored from the top down. The loops go on using the
        // positive parameter.
        file.height = -height;
        const qsizetype stride = (qsizetype(width) + 3) / 4 * 4;
        file.pixels = QByteArray(stride * height, '\0');
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                file.pixels[y * stride + x] = char(x * 5 + y * 3);
        return file.Build();
    }
    file.compression = 1;
    for (int row = 0; row < height; ++row) {
        // Every seventh row stops at two thirds of its width.
        const int end = row % 7 == 3 ? width * 2 / 3 : width;
        // The run length goes from 1 to 5 with the row, and the last run of a row is shortened to
        // end exactly at end.
        const int run = row % 5 + 1;
        for (int x = 0; x < end; x += run) {
            file.pixels.append(char(std::min(run, end - x)));
            // The colour index grows by one from run to run, wrapping at 256, so neighbouring runs
            // differ.
            file.pixels.append(char(x / run + row * 9));
        }
        // Ends the row, so pixels after a short row's end are left unset. The length is given
        // because both bytes are zero.
        file.pixels.append("\x00\x00", 2);
    }
    file.pixels.append("\x00\x01", 2);
    return file.Build();
}

} // namespace BmpTestFiles
