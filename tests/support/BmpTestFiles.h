#pragma once

#include <QByteArray>
#include <QList>
#include <QRgb>

#include <optional>

// Windows bitmap files built field by field for the tests, independently of the reader under test.
namespace BmpTestFiles {

// Little-endian fields.
void Put16(QByteArray& out, quint16 v);
void Put32(QByteArray& out, quint32 v);

// Describes a bitmap file field by field, so that each test can build exactly the file it needs, damaged
// fields included.
struct BmpFile
{
    QByteArray signature = "BM";
    quint32 headerSize = 40;
    qint32 width = 0;
    qint32 height = 0;
    quint16 planes = 1;
    quint16 bitCount = 24;
    quint32 compression = 0;
    quint32 colorsUsed = 0;
    QList<QRgb> palette;
    QList<quint32> masks; // after a 40-byte header, or inside a larger one
    QByteArray pixels;
    qint64 offsetShift = 0; // added to the true offset of the pixel data
    std::optional<quint32> offset;

    QByteArray Build() const;
};

// An RLE8 or RLE4 bitmap (bitCount 8 or 4, two palette colours) whose header claims width x height pixels over
// dataBytes bytes of pixel data: runs of 255 pixels of colour 1, then an end of bitmap in the last two bytes
// (dataBytes is rounded up to an even count of at least 2).
QByteArray RleClaiming(int bitCount, int width, int height, qsizetype dataBytes);

// Pictures of width x height whose neighbouring pixels differ, in layouts a reader treats apart: 24-bit bottom-up
// rows, 8-bit top-down rows with a 256-colour palette, and an RLE8 stream of runs of several lengths that ends
// some rows early (the rest of those rows stays black).
enum class Patterned
{
    BottomUp24,
    TopDown8,
    Rle8,
};
QByteArray PatternedFile(Patterned kind, int width, int height);

} // namespace BmpTestFiles
