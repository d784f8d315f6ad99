/*
 * Builds BMP files from field descriptions, or takes them from a corpus folder, and checks what
 * BmpReader makes of them in memory and on disk. Expected pictures are written out by hand, come
 * from Qt's decoder or come from a related corpus file. Tests of refused files start from
 * Sentinel() and end with VerifyUntouched(), which shows that a failed load changes nothing. The
 * sampling tests reuse the data tables of the loading tests and go through VerifySampled(), which
 * compares DecodeSampled with a plain sampling of the whole picture. They therefore rest on the
 * whole decode being right, which the earlier tests check.
 */
#include "imaging/BmpReader.h"

#include "BytesRead.h"

#include "BmpTestFiles.h"
#include "PeakMemory.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "imaging/NearestStretch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <limits>
#include <optional>

namespace {

using BmpTestFiles::BmpFile;
using BmpTestFiles::Put16;
using BmpTestFiles::Put32;

// Rows padded to whole 32-bit words, in the order given.
QByteArray Rows(const QList<QByteArray>& rows)
{
    QByteArray out;
    // The loop takes a copy of each row, because the padding is appended to it. Five bytes grow to
    // eight, while four bytes stay as they are.
    for (QByteArray row : rows) {
        while (row.size() % 4 != 0)
            row.append('\0');
        out += row;
    }
    return out;
}

// Packs palette indices of `bits` bits each, first pixel in the high bits.
QByteArray PackIndices(int bits, const QList<int>& indices)
{
    QByteArray out;
    // Starts as if a byte had just been filled, so that the first index opens a new one. An empty
    // list gives no bytes.
    int filled = 8;
    for (int index : indices) {
        if (filled == 8) {
            out.append('\0');
            filled = 0;
        }
        filled += bits;
        // The shift uses the count after this index was added, which puts earlier pixels in higher
        // bits. With 4 bits, {0, 1, 2} becomes 01 20: index 1 is shifted by 0, and index 2 opens a
        // second byte and is shifted by 4. `bits` must divide 8, since an index is not split over
        // two bytes.
        out[out.size() - 1] = char(uchar(out.back()) | (index << (8 - filled)));
    }
    return out;
}

// Pixel i lands in column i % width of row i / width: in a picture 3 wide, entry 4 goes to column
// 1 of row 1. The list must cover the whole picture, since QImage does not clear its memory and
// the rest would hold arbitrary values.
QImage Picture(int width, int height, const QList<QRgb>& topDownPixels)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int i = 0; i < topDownPixels.size(); ++i)
        image.setPixel(i % width, i / width, topDownPixels[i]);
    return image;
}

// The picture a target holds before a load that must fail.
Bitmap Sentinel()
{
    Bitmap bitmap;
    // Six different colours and a definite format, so that a target that was cleared, resized or
    // partly written is told apart from one that was left alone.
    bitmap.Assign(Picture(3, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF010203}),
                  PixelFormat::Bits24);
    return bitmap;
}

// A failed QCOMPARE returns from this helper only. The test is marked as failed, but its caller
// goes on with the next statement.
void VerifyUntouched(const Bitmap& bitmap)
{
    const Bitmap sentinel = Sentinel();
    QCOMPARE(bitmap.Width(), 3);
    QCOMPARE(bitmap.Height(), 2);
    QCOMPARE(bitmap.Format(), PixelFormat::Bits24);
    QCOMPARE(bitmap.Image(), sentinel.Image());
}

// The colours are 0xAARRGGBB with full alpha, the way Format_RGB32 pixels read back.
const QRgb Black = 0xFF000000;
const QRgb Red = 0xFFFF0000;
const QRgb Green = 0xFF00FF00;
const QRgb Blue = 0xFF0000FF;
const QRgb White = 0xFFFFFFFF;
// Background of the sampling targets. It must not be black, since black is what the reader gives
// for pixels without data, and an unpainted target pixel would then go unnoticed.
const QRgb Grey = 0xFF808080;

// The order matters: the expected pictures of the 8-bit and RLE tests are written for index 0 red,
// 1 green, 2 blue and 3 white.
const QList<QRgb> FourColours = {Red, Green, Blue, White};

// A small valid 8-bit file: 5 x 3, bottom-up, four colours.
BmpFile Pal8File()
{
    BmpFile f;
    f.width = 5;
    f.height = 3;
    f.bitCount = 8;
    f.colorsUsed = 4;
    f.palette = FourColours;
    // The first row listed is the bottom row of the picture. Each five-byte row is padded to
    // eight, so the pixels take 24 bytes. The lengths are passed explicitly because the rows
    // contain zero bytes, at which a plain string would end.
    f.pixels = Rows({QByteArray("\x00\x01\x02\x03\x00", 5), QByteArray("\x01\x02\x03\x00\x01", 5),
                     QByteArray("\x02\x03\x00\x01\x02", 5)});
    return f;
}

// With an empty name this gives the folder itself, which the tests that count files use to list
// it.
QString SuiteFile(const char* folder, const QString& name)
{
    return QDir(QString::fromUtf8(TestPaths::bmpSuiteDir)).filePath(QString::fromLatin1(folder) + '/' + name);
}

// The size of the first image drives the loops, so the second must be at least as large. Alpha is
// left out of the comparison, and an empty first image gives 0.
int MaxChannelDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max(
                {most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

// One way of sampling a picture of a given size: a target, the rectangle it is sampled into and the source
// columns and rows.
struct SampledLayout
{
    QSize target;
    // May reach outside the target; the part outside is not painted.
    QRect rect;
    // Entry i is the source column shown at rect.x() + i, so there must be as many entries as the
    // rectangle is wide. The rows follow the same rule with its height.
    QVector<int> columns;
    QVector<int> rows;
};

// Layouts covering the cases that matter: the same size, shrinking, enlarging, one pixel, a rectangle cut by the
// target's edges, and columns in any order with repeated and skipped rows.
QList<std::pair<const char*, SampledLayout>> Layouts(QSize picture)
{
    const int w = picture.width();
    const int h = picture.height();
    // Asks NearestStretch for one source index per rectangle column and row. The lists follow the
    // full rectangle, even where it sticks out of the target.
    const auto stretched = [](QSize target, QRect rect, QSize source) {
        return SampledLayout{target, rect, NearestStretch::SourceIndexes(rect.width(), source.width()),
                             NearestStretch::SourceIndexes(rect.height(), source.height())};
    };
    QList<std::pair<const char*, SampledLayout>> layouts;
    layouts.append({"same size", stretched(picture, QRect(QPoint(0, 0), picture), picture)});
    // Pictures less than three pixels wide or high would shrink to nothing, so each side is kept
    // at 1 or more. A 5 x 3 picture gives 1 x 1.
    const QSize third(std::max(1, w / 3), std::max(1, h / 3));
    layouts.append({"shrunk", stretched(third, QRect(QPoint(0, 0), third), picture)});
    // The extra pixel keeps the factor from being exactly 2, so source pixels are not all repeated
    // equally often. A 5 x 3 picture becomes 11 x 7.
    const QSize twice(2 * w + 1, 2 * h + 1);
    layouts.append({"enlarged", stretched(twice, QRect(QPoint(0, 0), twice), picture)});
    layouts.append({"one pixel", stretched(QSize(1, 1), QRect(0, 0, 1, 1), picture)});
    // The rectangle sticks out on all four sides. For a 5 x 3 picture it is 32 x 26 and covers
    // columns -5 to 26 of a target 23 wide, and rows -4 to 21 of one 17 high.
    layouts.append({"cut by the target", stretched(QSize(23, 17), QRect(-5, -4, w / 2 + 30, h / 2 + 25), picture)});
    // For a picture 5 wide this is 4, 0, 2, 2, 1. The remainder keeps the last entry at 0 when
    // there is only one column.
    QVector<int> columns{w - 1, 0, w / 2, w / 2, 1 % w};
    // Rows may repeat or skip but must not go back up, which DecodeSampled refuses. A picture 3
    // high gives 0, 0, 1, 2, 2.
    QVector<int> rows{0, 0, h / 3, h - 1, h - 1};
    // The 5 x 5 rectangle leaves the target's first row and its first and last columns free, so
    // painting outside the rectangle is noticed.
    layouts.append({"scattered", SampledLayout{QSize(7, 6), QRect(1, 1, 5, 5), columns, rows}});
    return layouts;
}

// The sampling done by hand on a whole picture: the reference a sampled decode must match exactly.
QImage SampledReference(const QImage& picture, QImage target, const SampledLayout& layout)
{
    // The target was passed by value, so the caller's image keeps its pixels. Whatever the
    // rectangle does not cover stays as it came in and is part of the expected result.
    for (int j = 0; j < layout.rows.size(); ++j)
        for (int i = 0; i < layout.columns.size(); ++i) {
            const QPoint at(layout.rect.x() + i, layout.rect.y() + j);
            if (target.rect().contains(at))
                target.setPixel(at, picture.pixel(layout.columns[i], layout.rows[j]));
        }
    return target;
}

// The fill is needed because a new QImage has undefined contents, and the tests also compare the
// pixels that sampling must leave alone.
QImage GreyTarget(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage target(size, format);
    target.fill(Grey);
    return target;
}

// A 24-bit picture whose every pixel differs from its neighbours, stored bottom-up or top-down.
QByteArray Noise24(int width, int height, bool topDown, QImage* picture = nullptr)
{
    BmpFile f;
    f.width = width;
    // A negative height in the header marks rows stored from the top.
    f.height = topDown ? -height : height;
    f.bitCount = 24;
    // Rounds the row up to a multiple of four bytes: 5 pixels need 15 bytes and get 16, while 700
    // need 2100 and get no padding.
    const int stride = (width * 3 + 3) / 4 * 4;
    f.pixels = QByteArray(qsizetype(stride) * height, '\0');
    if (picture != nullptr)
        *picture = QImage(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same picture in each run. The loops go through the picture from the
    // top in both storage orders, so for a given size both files show the same pixels.
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file, the top row of a picture 1600 high is stored as row 1599, the last
        // one.
        const int fileRow = topDown ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            // The multiplication wraps around at 32 bits, which unsigned arithmetic defines. The
            // colour takes the upper three bytes, because the lowest bits of such a generator
            // repeat after a few steps.
            seed = seed * 1103515245u + 12345u;
            const QRgb colour = qRgb(int(seed >> 24), int((seed >> 16) & 0xFF), int((seed >> 8) & 0xFF));
            char* p = f.pixels.data() + qsizetype(fileRow) * stride + 3 * x;
            // Pixels are stored blue first, the reverse of the order in which qRgb takes them.
            p[0] = char(qBlue(colour));
            p[1] = char(qGreen(colour));
            p[2] = char(qRed(colour));
            if (picture != nullptr)
                picture->setPixel(x, y, colour);
        }
    }
    return f.Build();
}

} // namespace

// A slot ending in _data fills a table, and the slot without that ending runs once per row and
// fetches the columns by name. Several sampling tests have no table of their own and call the
// _data slot of a loading test, so a row added there is sampled as well.
class tst_BmpReader : public QObject
{
    Q_OBJECT

private:
    // Tests write the same file names again for each row, so a path gives the expected bytes only
    // until the next write under that name.
    QTemporaryDir m_dir;

    // The corpus is part of the repository: a missing folder is a failure, never a reason to skip.
    static bool SuitePresent()
    {
        const QDir suite(QString::fromUtf8(TestPaths::bmpSuiteDir));
        return suite.exists(QStringLiteral("g")) && suite.exists(QStringLiteral("b")) &&
               suite.exists(QStringLiteral("q"));
    }

    // Samples file through both entry points in every layout and compares with the same sampling of picture, the
    // file's whole decode.
    void VerifySampled(const QByteArray& file, const QImage& picture)
    {
        const QString path = writeTestFileIn(m_dir, QStringLiteral("sampled.bmp"), file);
        QVERIFY(!path.isEmpty());
        for (const auto& [name, layout] : Layouts(picture.size())) {
            // The expected picture starts from the same grey as the target, so the comparison also
            // covers the pixels the rectangle leaves out.
            const QImage expected = SampledReference(picture, GreyTarget(layout.target), layout);
            for (const bool fromFile : {true, false}) {
                QImage target = GreyTarget(layout.target);
                // Must come back as the size of the picture in the file, whatever the size of the
                // target or the rectangle.
                QSize size;
                const BmpReader::Status status =
                    fromFile ? BmpReader::DecodeSampled(path, target, layout.rect, layout.columns, layout.rows, &size)
                             : BmpReader::DecodeSampled(file, target, layout.rect, layout.columns, layout.rows, &size);
                // One call makes twelve checks, six layouts from two sources, so the message has
                // to say which one failed.
                const QByteArray where = QByteArray(name) + (fromFile ? " from the file" : " from memory");
                QVERIFY2(status == BmpReader::Status::Ok, where.constData());
                QCOMPARE(size, picture.size());
                QVERIFY2(target == expected, where.constData());
            }
        }
    }

private Q_SLOTS:
    // When this fails, Qt Test runs none of the tests, which spares a long list of failures that
    // only say files could not be written.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Files built here, each with a picture known pixel by pixel.
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QImage>("expected");
        QTest::addColumn<PixelFormat>("format");

        {
            BmpFile f;
            f.width = 10;
            f.height = 2;
            f.bitCount = 1;
            f.palette = {Red, Blue};
            // The first list is the bottom row. Its ten pixels take two bytes, 80 C0, and only the
            // top two bits of the second byte count.
            f.pixels =
                Rows({PackIndices(1, {1, 0, 0, 0, 0, 0, 0, 0, 1, 1}), PackIndices(1, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1})});
            QTest::newRow("1 bit, two rows bottom-up")
                << f.Build() << Picture(10, 2, {Red,  Blue, Red, Blue, Red, Blue, Red, Blue, Red,  Blue, //
                                                Blue, Red,  Red, Red,  Red, Red,  Red, Red,  Blue, Blue})
                << PixelFormat::Bits1;
        }
        {
            BmpFile f;
            f.width = 3;
            f.height = 2;
            f.bitCount = 4;
            f.colorsUsed = 3;
            f.palette = {Red, Green, Blue};
            // Index 3 and 15 lie beyond the three colours given: black.
            f.pixels = Rows({PackIndices(4, {0, 1, 2}), PackIndices(4, {3, 15, 1})});
            QTest::newRow("4 bit, indices beyond the palette are black")
                << f.Build() << Picture(3, 2, {Black, Black, Green, Red, Green, Blue}) << PixelFormat::Bits4;
        }
        {
            BmpFile f = Pal8File();
            QTest::newRow("8 bit, widths not a multiple of 4")
                << f.Build()
                << Picture(
                       5, 3,
                       {Blue, White, Red, Green, Blue, Green, Blue, White, Red, Green, Red, Green, Blue, White, Red})
                << PixelFormat::Bits8;
            // The stored bytes stay the same but are now read from the top, so the expected
            // picture is the previous one upside down.
            f.height = -3;
            QTest::newRow("8 bit, top-down") << f.Build()
                                             << Picture(5, 3,
                                                        {Red, Green, Blue, White, Red, Green, Blue, White, Red, Green,
                                                         Blue, White, Red, Green, Blue})
                                             << PixelFormat::Bits8;
        }
        {
            BmpFile f;
            f.width = 2;
            f.height = 1;
            f.bitCount = 8;
            f.colorsUsed = 300; // more than 8 bits can index: cut to 256
            // Only 256 colours are stored although the header claims 300. Red rises and green
            // falls with the index, so pixels 0 and 255 show that both ends of the palette are
            // read from the right place.
            for (int i = 0; i < 256; ++i)
                f.palette.append(qRgb(i, 255 - i, 7));
            f.pixels = Rows({QByteArray("\x00\xFF", 2)});
            QTest::newRow("8 bit, oversized colour count")
                << f.Build() << Picture(2, 1, {qRgb(0, 255, 7), qRgb(255, 0, 7)}) << PixelFormat::Bits8;
        }
        {
            BmpFile f;
            f.headerSize = 12;
            f.width = 2;
            f.height = 2;
            f.bitCount = 8;
            // Only indices 5 and 200 stand out. The bottom row 05 C8 is then green and blue, and
            // the top row C8 00 is blue and red; a palette read with the wrong entry size would
            // shift these colours.
            for (int i = 0; i < 256; ++i)
                f.palette.append(i == 5 ? Green : i == 200 ? Blue : Red);
            f.pixels = Rows({QByteArray("\x05\xC8", 2), QByteArray("\xC8\x00", 2)});
            QTest::newRow("OS/2 1.x core header, 3-byte palette")
                << f.Build() << Picture(2, 2, {Blue, Red, Green, Blue}) << PixelFormat::Bits8;
            f.headerSize = 16;
            QTest::newRow("OS/2 2.x 16-byte header")
                << f.Build() << Picture(2, 2, {Blue, Red, Green, Blue}) << PixelFormat::Bits8;
            f.headerSize = 64;
            // A count of zero stands for all 256 colours of an 8-bit picture, which index 200
            // relies on.
            f.colorsUsed = 0;
            QTest::newRow("OS/2 2.x 64-byte header")
                << f.Build() << Picture(2, 2, {Blue, Red, Green, Blue}) << PixelFormat::Bits8;
        }
        {
            BmpFile f = Pal8File();
            f.headerSize = 108;
            const QByteArray v4 = f.Build();
            f.headerSize = 124;
            const QByteArray v5 = f.Build();
            // Back to the plain header, now with the pixels moved away from the palette. They must
            // be found through the offset stored in the file, not by adding up the sizes of what
            // comes before them.
            f.headerSize = 40;
            f.offsetShift = 10; // a gap between palette and pixels
            const QImage picture = Picture(
                5, 3, {Blue, White, Red, Green, Blue, Green, Blue, White, Red, Green, Red, Green, Blue, White, Red});
            QTest::newRow("V4 header") << v4 << picture << PixelFormat::Bits8;
            QTest::newRow("V5 header") << v5 << picture << PixelFormat::Bits8;
            QTest::newRow("gap before the pixels") << f.Build() << picture << PixelFormat::Bits8;
        }
        {
            BmpFile f;
            f.width = 3;
            f.height = 1;
            f.bitCount = 16;
            QByteArray row;
            // Five-bit values are stretched over 0 to 255: 31 gives 255, 16 gives 16 x 255 / 31 =
            // 131.6, so 132, and 1 gives 8.2, so 8.
            Put16(row, 0x7C00); // red 31
            Put16(row, 0x0200); // green 16 -> 132
            Put16(row, 0x0001); // blue 1 -> 8
            f.pixels = Rows({row});
            QTest::newRow("16 bit, 5-5-5 by default")
                << f.Build() << Picture(3, 1, {Red, qRgb(0, 132, 0), qRgb(0, 0, 8)}) << PixelFormat::Bits15;
            f.compression = 3;
            // The default layout spelled out as masks: same pixels, and the format must still be
            // Bits15.
            f.masks = {0x7C00, 0x03E0, 0x001F};
            QTest::newRow("16 bit, 5-5-5 bit fields")
                << f.Build() << Picture(3, 1, {Red, qRgb(0, 132, 0), qRgb(0, 0, 8)}) << PixelFormat::Bits15;
            // Green now has six bits, so the same row would mean other colours and is rebuilt.
            // Value 32 of 63 gives 129.5, which becomes 130.
            f.masks = {0xF800, 0x07E0, 0x001F};
            row.clear();
            Put16(row, 0xF800); // red 31
            Put16(row, 0x0400); // green 32 of 63 -> 130
            Put16(row, 0x07FF); // green 63, blue 31
            f.pixels = Rows({row});
            QTest::newRow("16 bit, 5-6-5 bit fields")
                << f.Build() << Picture(3, 1, {Red, qRgb(0, 130, 0), qRgb(0, 255, 255)}) << PixelFormat::Bits16;
            // Twelve bits are in use, a layout with no format name of its own, hence Custom.
            // Four-bit values are multiplied by 17, so 8 gives 136 and 15 gives 255.
            f.masks = {0x0F00, 0x00F0, 0x000F};
            row.clear();
            Put16(row, 0xF000); // bits outside the masks only: black
            Put16(row, 0x0080); // green 8 of 15 -> 136
            Put16(row, 0x0F0F);
            f.pixels = Rows({row});
            QTest::newRow("16 bit, 4-4-4 bit fields")
                << f.Build() << Picture(3, 1, {Black, qRgb(0, 136, 0), qRgb(255, 0, 255)}) << PixelFormat::Custom;
            // The compression is still 3 from above; what changes is that the masks are now part
            // of a longer header, with a fourth one for alpha that is zero here.
            f.headerSize = 56;
            f.masks = {0xF800, 0x07E0, 0x001F, 0};
            row.clear();
            Put16(row, 0xF800);
            Put16(row, 0x07E0);
            Put16(row, 0x001F);
            f.pixels = Rows({row});
            QTest::newRow("16 bit, masks inside a V3 header")
                << f.Build() << Picture(3, 1, {Red, Green, Blue}) << PixelFormat::Bits16;
        }
        {
            BmpFile f;
            f.width = 3;
            f.height = 2;
            f.bitCount = 24;
            // Bytes are blue, green, red, so 01 02 03 is the colour (3, 2, 1) at the left of the
            // bottom row. Nine bytes per row are padded to twelve.
            f.pixels = Rows({QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9),
                             QByteArray("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 9)});
            QTest::newRow("24 bit") << f.Build()
                                    << Picture(3, 2, {Blue, Green, Red, qRgb(3, 2, 1), qRgb(6, 5, 4), qRgb(9, 8, 7)})
                                    << PixelFormat::Bits24;
        }
        {
            BmpFile f;
            f.width = 2;
            f.height = 1;
            f.bitCount = 32;
            // The fourth byte is FF in one pixel and 00 in the other, yet both must come out
            // opaque: it is not used as alpha.
            f.pixels = QByteArray("\x10\x20\x30\xFF\x40\x50\x60\x00", 8);
            const QImage plain = Picture(2, 1, {qRgb(0x30, 0x20, 0x10), qRgb(0x60, 0x50, 0x40)});
            QTest::newRow("32 bit, xRGB by default") << f.Build() << plain << PixelFormat::Bits32;
            f.compression = 3;
            f.masks = {0xFF0000, 0xFF00, 0xFF};
            QTest::newRow("32 bit, standard bit fields") << f.Build() << plain << PixelFormat::Bits32;
            // This compression value brings a fourth mask, for alpha. The alpha is dropped, so the
            // picture and the format are the same as without it.
            f.compression = 6;
            f.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
            QTest::newRow("32 bit, alpha bit fields") << f.Build() << plain << PixelFormat::Bits32;
            f.compression = 3;
            // Red is now in the lowest byte, so the first stored byte, 10, is red instead of blue.
            f.masks = {0xFF, 0xFF00, 0xFF0000};
            QTest::newRow("32 bit, xBGR bit fields")
                << f.Build() << Picture(2, 1, {qRgb(0x10, 0x20, 0x30), qRgb(0x40, 0x50, 0x60)}) << PixelFormat::Custom;
            f.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
            QByteArray row;
            Put32(row, 0x3FF00000 | (512 << 10) | 1); // red 1023, green 512 -> 128, blue 1 -> 0
            // 3 x 255 / 1023 is 0.75. Simply dropping the two lowest bits would give 0, so this
            // pixel shows that channels are rounded.
            Put32(row, 0xC0000000 | 3);               // top bits unused; blue 3 -> 0.75 -> 1
            f.pixels = row;
            QTest::newRow("32 bit, 10-10-10 bit fields scaled to 8 bits")
                << f.Build() << Picture(2, 1, {qRgb(255, 128, 0), qRgb(0, 0, 1)}) << PixelFormat::Custom;
            f.headerSize = 52;
            // The channels sit one byte higher than usual. The bytes 00 10 20 30 form the value
            // 0x30201000, which gives red 30, green 20 and blue 10, and the lowest byte is unused.
            f.masks = {0xFF000000, 0x00FF0000, 0x0000FF00};
            f.pixels = QByteArray("\x00\x10\x20\x30\x00\x40\x50\x60", 8);
            QTest::newRow("32 bit, RGBx masks inside a V2 header")
                << f.Build() << Picture(2, 1, {qRgb(0x30, 0x20, 0x10), qRgb(0x60, 0x50, 0x40)}) << PixelFormat::Custom;
            f.headerSize = 124;
            f.compression = 0; // masks present but not used without bit-field compression
            f.pixels = QByteArray("\x10\x20\x30\xFF\x40\x50\x60\x00", 8);
            QTest::newRow("32 bit, V5 masks ignored without bit fields") << f.Build() << plain << PixelFormat::Bits32;
        }
    }
    void decodes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QImage, expected);
        QFETCH(PixelFormat, format);
        // Starting from another picture shows that a successful load replaces the size, the format
        // and all pixels.
        Bitmap fromData = Sentinel();
        QVERIFY(BmpReader::LoadFromData(file, fromData));
        QCOMPARE(fromData.Image().format(), QImage::Format_RGB32);
        QCOMPARE(fromData.Image(), expected);
        QCOMPARE(fromData.Format(), format);
        QCOMPARE(fromData.Width(), expected.width());
        QCOMPARE(fromData.Height(), expected.height());

        const QString path = writeTestFileIn(m_dir, QStringLiteral("decodes.bmp"), file);
        QVERIFY(!path.isEmpty());
        Bitmap fromFile = Sentinel();
        QVERIFY(BmpReader::LoadFromFile(path, fromFile));
        QCOMPARE(fromFile.Image(), expected);
        QCOMPARE(fromFile.Format(), format);
        // No picture has a size of -1, so the values can match only if ReadHeader sets them.
        int width = -1;
        int height = -1;
        QVERIFY(BmpReader::ReadHeader(path, width, height));
        QCOMPARE(width, expected.width());
        QCOMPARE(height, expected.height());
    }

    // RLE streams: runs, absolute runs with their padding, end of line, delta, end of bitmap. Pixels the
    // stream never writes are black.
    void rle_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QImage>("expected");

        // Marks the pixels a stream leaves unwritten, so that the pictures below can be read at a
        // glance.
        const QRgb _ = Black;
        // The first byte of a pair is a count and the second an index; a count of 0 makes the
        // second byte a command, or the length of an absolute run if it is 3 or more. The stream
        // paints the bottom row first, so it matches the expected picture read from its last line
        // up.
        QTest::newRow("RLE8 runs, absolute, end of line")
            << 8
            << QByteArray("\x03\x01\x00\x03\x02\x03\x00\x00" // bottom row: 1 1 1, then absolute 2 3 0 (padded)
                          "\x00\x00"                         // end of line
                          "\x02\x03"                         // middle row: 3 3, rest unwritten
                          "\x00\x00"
                          "\x08\x02\x00\x01", // top row: eight 2s cut to six at the row's end, end of bitmap
                          18)
            << Picture(6, 3,
                       {Blue, Blue, Blue, Blue, Blue, Blue, //
                        White, White, _, _, _, _,           //
                        Green, Green, Green, Blue, White, Red});
        // After one pixel the position is (1, 0), counted from the bottom left. The delta of 2
        // right and 1 up leads to (3, 1), and the end of line then goes back to column 0 of row 2.
        QTest::newRow("RLE8 delta skips right and up")
            << 8
            << QByteArray("\x01\x01\x00\x02\x02\x01\x01\x02" // 1 at (0,0), delta (2,1), 2 at (3,1)
                          "\x00\x00\x01\x03\x00\x01",        // end of line: row 2, 3 at (0,2), end
                          14)
            << Picture(4, 3,
                       {White, _, _, _, //
                        _, _, _, Blue,  //
                        Green, _, _, _});
        // The absolute run asks for three indices but only two bytes are left. These are painted,
        // and the last pixel of the row and the whole upper row stay black.
        QTest::newRow("RLE8 without end of bitmap, data runs out") << 8 << QByteArray("\x02\x01\x00\x03\x02\x03", 6)
                                                                   << Picture(5, 2,
                                                                              {_, _, _, _, _, //
                                                                               Green, Green, Blue, White, _});
        QTest::newRow("RLE8 absolute run cut by the end of data")
            << 8 << QByteArray("\x00\x05\x01\x02", 4) << Picture(5, 1, {Green, Blue, _, _, _});
        // Two rows fill the picture. The third run falls on row 2, above the top, and the delta
        // then moves five rows further up before the last run. Neither may be written anywhere.
        QTest::newRow("RLE8 rows beyond the top are dropped")
            << 8 << QByteArray("\x02\x01\x00\x00\x02\x02\x00\x00\x02\x03\x00\x02\x00\x05\x02\x01", 16)
            << Picture(2, 2,
                       {Blue, Blue, //
                        Green, Green});
        // Each byte holds two indices, the high half first: 05 12 paints 1 2 1 2 1. The absolute
        // run 30 20 paints 3, 0 and 2 and ignores the last half byte.
        QTest::newRow("RLE4 runs alternate nibbles, absolute, delta, end of line")
            << 4
            << QByteArray("\x05\x12\x00\x00"          // bottom: 1 2 1 2 1
                          "\x00\x03\x30\x20"          // middle: absolute 3 0 2 (2 bytes, already even)
                          "\x00\x02\x01\x00\x02\x23"  // delta (1,0): 2 3 at x 4..5
                          "\x00\x00\x07\x01\x00\x01", // top: 0 1 0 1 0 1 (7 cut to 6), end of bitmap
                          20)
            << Picture(6, 3,
                       {Red, Green, Red, Green, Red, Green, //
                        White, Red, Blue, _, Blue, White,   //
                        Green, Blue, Green, Blue, Green, _});
        // Five indices take three bytes, and a fourth fills up the pair. If that 00 were not
        // skipped, it would pair with the next 01 into an end of bitmap, and the last pixel would
        // stay black instead of green.
        QTest::newRow("RLE4 odd absolute run is padded") << 4 << QByteArray("\x00\x05\x12\x30\x10\x00\x01\x10", 8)
                                                         << Picture(6, 1, {Green, Blue, White, Red, Green, Green});
    }
    void rle()
    {
        QFETCH(int, bits);
        QFETCH(QByteArray, stream);
        QFETCH(QImage, expected);
        BmpFile f;
        f.width = expected.width();
        f.height = expected.height();
        f.bitCount = quint16(bits);
        // Compression 1 is RLE with 8 bits and 2 is RLE with 4 bits; the other pairings are among
        // the refused files.
        f.compression = bits == 8 ? 1 : 2;
        f.colorsUsed = 4;
        f.palette = FourColours;
        f.pixels = stream;
        Bitmap bitmap = Sentinel();
        QVERIFY(BmpReader::LoadFromData(f.Build(), bitmap));
        QCOMPARE(bitmap.Image(), expected);
        QCOMPARE(bitmap.Format(), bits == 8 ? PixelFormat::Bits8 : PixelFormat::Bits4);

        Bitmap fromFile;
        QVERIFY(BmpReader::LoadFromFile(writeTestFileIn(m_dir, QStringLiteral("rle.bmp"), f.Build()), fromFile));
        QCOMPARE(fromFile.Image(), expected);
    }

    // Headers that must be refused before anything is read or allocated.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("file");

        const BmpFile good = Pal8File();
        // The cases below start again from the valid file, so what is wrong is what the row name
        // says. A new case must reset f first, or it inherits the damage of the one before.
        auto row = [](const char* name, const BmpFile& f) { QTest::newRow(name) << f.Build(); };
        BmpFile f = good;
        f.signature = "MB";
        row("wrong signature", f);
        f = good;
        f.headerSize = 66;
        row("unknown header size", f);
        f = good;
        f.planes = 2;
        row("two planes", f);
        f = good;
        f.width = 0;
        row("zero width", f);
        f = good;
        f.width = -5;
        row("negative width", f);
        f = good;
        f.height = 0;
        row("zero height", f);
        f = good;
        f.bitCount = 2;
        row("2 bits per pixel", f);
        f = good;
        f.bitCount = 64;
        row("64 bits per pixel", f);
        f = good;
        f.bitCount = 0;
        row("0 bits per pixel", f);
        f = good;
        f.compression = 1;
        f.bitCount = 4;
        row("RLE8 with 4 bits", f);
        f = good;
        f.compression = 2;
        row("RLE4 with 8 bits", f);
        f = good;
        f.compression = 1;
        f.height = -3;
        row("top-down RLE", f);
        f = good;
        f.compression = 3;
        f.masks = {0xFF0000, 0xFF00, 0xFF};
        row("bit fields with 8 bits", f);
        f = good;
        f.compression = 4;
        row("embedded JPEG", f);
        f = good;
        f.compression = 5;
        row("embedded PNG", f);
        f = good;
        f.compression = 7;
        row("unknown compression", f);
        f = good;
        // With this header, compression 3 means Huffman coding and not bit fields, so the same
        // number has to be judged together with the header size.
        f.headerSize = 64;
        f.bitCount = 1;
        f.compression = 3;
        f.palette = {Red, Blue};
        row("OS/2 Huffman", f);
        f = good;
        // The two headers take 14 + 40 = 54 bytes, so pixels at 40 would overlap them.
        f.offset = 40;
        row("pixel offset inside the headers", f);
        f = good;
        f.offset = 100000;
        row("pixel offset beyond the file", f);
        f = good;
        // The byte removed is only padding: the top row uses five of its eight bytes. Rows must be
        // there with their full padded length.
        f.pixels.chop(1);
        row("last row one byte short", f);
        f = good;
        f.palette.clear();
        row("no room for a palette", f);
        f = good;
        // The pixel count is 2 to the power of 40. Multiplied in 32 bits it would wrap to 0 and
        // look harmless.
        f.width = 1 << 20;
        f.height = 1 << 20;
        row("too many pixels", f);
        f = good;
        // This is MaxPixels + 1 in a single row. pixelLimit() checks the same limit with files
        // that hold all their rows.
        f.width = 64 * 1024 * 1024 + 1;
        f.height = 1;
        row("one pixel over the limit", f);
        f = good;
        // The negative sign means top-down, but this value has no positive counterpart in 32 bits,
        // so it can't simply be negated.
        f.height = std::numeric_limits<qint32>::min();
        row("most negative height", f);

        BmpFile bits;
        bits.width = 1;
        bits.height = 1;
        bits.bitCount = 16;
        bits.compression = 3;
        bits.pixels = QByteArray(4, '\0');
        // F00F has ones at both ends and a hole between them, so it does not describe one channel
        // value.
        bits.masks = {0xF00F, 0x0F0, 0};
        row("mask with a gap", bits);
        // The red mask covers bits 16 to 20, which a 16-bit pixel does not have.
        bits.masks = {0x1F0000, 0x7E0, 0x1F};
        row("16-bit mask beyond 16 bits", bits);
        bits.masks = {0, 0, 0};
        row("all masks zero", bits);
        // Bit fields need three masks. With two given and the pixels removed, the file ends where
        // the third would be.
        bits.masks = {0xF800, 0x7E0};
        bits.pixels = QByteArray();
        row("masks cut short by the end of file", bits);

        // RLE pictures with far more pixels than their data can paint.
        QTest::newRow("RLE8, 8192 x 8192 over 1 KB") << BmpTestFiles::RleClaiming(8, 8192, 8192, 1024);
        // 8192 x 8192 is exactly MaxPixels, which is allowed, so the size alone does not refuse
        // these two. What does is the data: 1024 bytes can paint at most 512 x 255 = 130560
        // pixels.
        QTest::newRow("RLE4, 8192 x 8192 over 1 KB") << BmpTestFiles::RleClaiming(4, 8192, 8192, 1024);
        // Deltas move 255 right and 255 up at a time without painting anything.
        BmpFile deltas = good;
        // 600 bytes count for 300 x 255 = 76500 pixels, far below the 16.8 million claimed.
        // Without this rule, a few deltas would be enough to make the reader take memory for the
        // whole picture.
        deltas.width = 4096;
        deltas.height = 4096;
        deltas.compression = 1;
        deltas.pixels.clear();
        for (int i = 0; i < 150; ++i)
            deltas.pixels.append("\x00\x02\xFF\xFF", 4);
        row("RLE8 of deltas, 4096 x 4096 over 600 bytes", deltas);
    }
    // A refused file leaves the target as it was, and costs nothing: no memory is taken for what it claims.
    void refused()
    {
        QFETCH(QByteArray, file);
        const QString path = writeTestFileIn(m_dir, QStringLiteral("refused.bmp"), file);
        // Measuring starts after the file was built and written, so that only the reader's own
        // memory counts.
        const PeakMemory peak;
        QVERIFY(peak.IsValid());
        Bitmap bitmap = Sentinel();
        QVERIFY(!BmpReader::LoadFromData(file, bitmap));
        VerifyUntouched(bitmap);

        QVERIFY(!BmpReader::LoadFromFile(path, bitmap));
        VerifyUntouched(bitmap);
        // Two arbitrary different values, so that a refused header that sets either of them is
        // noticed.
        int width = 7;
        int height = 9;
        QVERIFY(!BmpReader::ReadHeader(path, width, height));
        QCOMPARE(width, 7);
        QCOMPARE(height, 9);
        // An 8192 x 8192 picture at four bytes per pixel takes 256 MiB, so even a brief allocation
        // of the claimed size goes far over this limit.
        QCOMPARE_LT(peak.GrowthMiB(), 16);
    }

    // The size limit is inclusive: exactly MaxPixels passes the header checks.
    void pixelLimit()
    {
        QCOMPARE(BmpReader::MaxPixels, qint64(64) * 1024 * 1024);
        // 1-bit files with all their rows present, so that only the pixel count can refuse them.
        auto file = [this](int height) {
            BmpFile f;
            f.width = 8192;
            f.height = height;
            f.bitCount = 1;
            f.palette = {Black, White};
            // A row of 8192 one-bit pixels is 1024 bytes, already a multiple of four, so no
            // padding is needed.
            f.pixels = QByteArray(qsizetype(8192 / 8) * height, '\0');
            return writeTestFileIn(m_dir, QStringLiteral("limit.bmp"), f.Build());
        };
        int width = 0;
        int height = 0;
        QVERIFY(BmpReader::ReadHeader(file(8192), width, height));
        QCOMPARE(width, 8192);
        QCOMPARE(height, 8192);
        // One row more gives 8192 pixels too many. The call is refused and must leave the values
        // of the previous call, so the height is still 8192. Both files have the same name, so the
        // first must be read before the second is written.
        QVERIFY(!BmpReader::ReadHeader(file(8193), width, height));
        QCOMPARE(height, 8192);
    }

    // The edge of the rule: 255 pixels for every two bytes of data, and any picture of up to SmallRlePixels.
    void rleDataRuleEdge_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("accepted");
        // The sizes in the rows below are worked out from these two constants. If one changes,
        // this fails first and shows that the rows need new numbers.
        QCOMPARE(BmpReader::RlePixelsPerTwoBytes, 255);
        QCOMPARE(BmpReader::SmallRlePixels, 256 * 256);
        // 1024 bytes paint at most 512 x 255 pixels.
        QTest::newRow("RLE8 255 x 512 over 1024 bytes") << BmpTestFiles::RleClaiming(8, 255, 512, 1024) << true;
        // One row more is 255 pixels, exactly what one more pair of bytes would have paid for.
        QTest::newRow("RLE8 255 x 513 over 1024 bytes") << BmpTestFiles::RleClaiming(8, 255, 513, 1024) << false;
        QTest::newRow("RLE4 255 x 512 over 1024 bytes") << BmpTestFiles::RleClaiming(4, 255, 512, 1024) << true;
        QTest::newRow("RLE4 255 x 513 over 1024 bytes") << BmpTestFiles::RleClaiming(4, 255, 513, 1024) << false;
        // An odd byte paints nothing more.
        QByteArray odd = BmpTestFiles::RleClaiming(8, 255, 513, 1024);
        // 1025 bytes still hold only 512 whole pairs, so the limit stays at 130560 pixels.
        odd.append('\0');
        QTest::newRow("RLE8 255 x 513 over 1025 bytes") << odd << false;
        // 65536 pixels is exactly the small size that is accepted whatever the data. One row more
        // makes it 65792, and then two bytes allow only 255.
        QTest::newRow("RLE8 256 x 256, end of bitmap only") << BmpTestFiles::RleClaiming(8, 256, 256, 2) << true;
        QTest::newRow("RLE8 256 x 257, end of bitmap only") << BmpTestFiles::RleClaiming(8, 256, 257, 2) << false;
    }
    void rleDataRuleEdge()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, accepted);
        int width = 0;
        int height = 0;
        // The rule is part of the header check: ReadHeader must give the same answer as a full
        // load, although it returns no pixels.
        QCOMPARE(BmpReader::ReadHeader(writeTestFileIn(m_dir, QStringLiteral("edge.bmp"), file), width, height),
                 accepted);
        Bitmap bitmap = Sentinel();
        QCOMPARE(BmpReader::LoadFromData(file, bitmap), accepted);
        if (accepted) {
            QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(width, height));
            // The runs paint the bottom row white as far as it goes; the rest stays black.
            QCOMPARE(bitmap.Image().pixel(0, height - 1),
                     width * height > BmpReader::SmallRlePixels ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        } else {
            VerifyUntouched(bitmap);
        }
    }

    // Every prefix of a valid file: uncompressed prefixes are refused, RLE prefixes decode what they hold;
    // nothing is read beyond the data.
    void truncated_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("rle");
        QTest::newRow("8 bit") << Pal8File().Build() << false;
        BmpFile f;
        f.width = 3;
        f.height = 2;
        f.compression = 3;
        f.bitCount = 16;
        f.masks = {0xF800, 0x07E0, 0x001F};
        f.pixels = Rows({QByteArray(6, '\x11'), QByteArray(6, '\x22')});
        QTest::newRow("16 bit bit fields") << f.Build() << false;
        BmpFile rle;
        rle.width = 6;
        rle.height = 3;
        rle.bitCount = 4;
        rle.compression = 2;
        rle.colorsUsed = 4;
        rle.palette = FourColours;
        // The stream from rle_data() with runs, an absolute run and a delta, so that the cuts fall
        // inside each of them.
        rle.pixels = QByteArray("\x05\x12\x00\x00\x00\x03\x30\x20\x00\x02\x01\x00\x02\x23\x00\x00\x07\x01\x00\x01", 20);
        QTest::newRow("RLE4") << rle.Build() << true;
    }
    void truncated()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, rle);
        Bitmap whole;
        QVERIFY(BmpReader::LoadFromData(file, whole));
        // The position of the pixels is stored as a 32-bit little-endian number at byte 10 of the
        // file.
        const qint64 pixelOffset = qFromLittleEndian<quint32>(file.constData() + 10);
        // Starts at 1 because a file of no bytes is accepted as an empty picture, see
        // zeroLength().
        for (qsizetype length = 1; length < file.size(); ++length) {
            const QByteArray cut = file.left(length);
            Bitmap fromData = Sentinel();
            const bool ok = BmpReader::LoadFromData(cut, fromData);
            Bitmap fromFile = Sentinel();
            const bool fileOk =
                BmpReader::LoadFromFile(writeTestFileIn(m_dir, QStringLiteral("cut.bmp"), cut), fromFile);
            QCOMPARE(fileOk, ok);
            // An RLE file needs at least one byte of its stream. From there on, each cut is
            // accepted, since 6 x 3 pixels is far below the small size for which the amount of
            // data does not matter.
            if (!rle || length <= pixelOffset) {
                QVERIFY2(!ok, qPrintable(QStringLiteral("length %1").arg(length)));
                VerifyUntouched(fromData);
                VerifyUntouched(fromFile);
            } else {
                QVERIFY2(ok, qPrintable(QStringLiteral("length %1").arg(length)));
                QCOMPARE(fromData.Width(), whole.Width());
                QCOMPARE(fromData.Height(), whole.Height());
                // Not compared with the whole picture, since the pixels after the cut are missing.
                // Memory and file must agree on what is left.
                QCOMPARE(fromFile.Image(), fromData.Image());
            }
        }
    }

    // Bytes after the pixel data (profiles, junk) do not matter.
    void trailingData()
    {
        const QByteArray file = Pal8File().Build();
        Bitmap plain;
        QVERIFY(BmpReader::LoadFromData(file, plain));
        Bitmap padded;
        QVERIFY(BmpReader::LoadFromFile(
            writeTestFileIn(m_dir, QStringLiteral("trailing.bmp"), file + QByteArray(5000, 'x')), padded));
        QCOMPARE(padded.Image(), plain.Image());
    }

    // A file of no bytes loads successfully as an empty picture. The target is really replaced:
    // the sentinel's pixels are gone and the format becomes Device.
    void zeroLength()
    {
        const QString path = writeTestFileIn(m_dir, QStringLiteral("empty.bmp"), QByteArray());
        Bitmap bitmap = Sentinel();
        QVERIFY(BmpReader::LoadFromFile(path, bitmap));
        QVERIFY(bitmap.IsEmpty());
        QCOMPARE(bitmap.Width(), 0);
        QCOMPARE(bitmap.Height(), 0);
        QCOMPARE(bitmap.Format(), PixelFormat::Device);
        QVERIFY(bitmap.Image().isNull());

        Bitmap fromData = Sentinel();
        QVERIFY(BmpReader::LoadFromData(QByteArray(), fromData));
        QVERIFY(fromData.IsEmpty());

        int width = 5;
        int height = 5;
        QVERIFY(BmpReader::ReadHeader(path, width, height));
        QCOMPARE(width, 0);
        QCOMPARE(height, 0);
    }

    void unreadable()
    {
        Bitmap bitmap = Sentinel();
        QVERIFY(!BmpReader::LoadFromFile(m_dir.filePath(QStringLiteral("missing.bmp")), bitmap));
        VerifyUntouched(bitmap);
        // The path exists but is a folder, so this checks the reading and not only whether
        // something has that name.
        QVERIFY(!BmpReader::LoadFromFile(m_dir.path(), bitmap));
        VerifyUntouched(bitmap);
        int width = 1;
        int height = 1;
        QVERIFY(!BmpReader::ReadHeader(m_dir.filePath(QStringLiteral("missing.bmp")), width, height));
        QCOMPARE(width, 1);
    }

    // The suite's good files: all decode with their size and depth; the picture matches Qt's own decoder,
    // or another file of the suite that shows exactly the same pixels. The palette files use their own
    // reduced colours, so they are compared within their family; the 16-bit files are compared with
    // rgb24.bmp within half a 5-bit step.
    void suiteGood_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<PixelFormat>("format");
        QTest::addColumn<QString>("reference"); // empty: Qt's decoder of the same file
        QTest::addColumn<int>("tolerance");

        // The name serves both as the row's title in the test output and as the file to open.
        auto row = [](const char* name, int w, int h, PixelFormat format, const char* reference, int tolerance) {
            QTest::newRow(name) << QString::fromLatin1(name) << w << h << format << QString::fromLatin1(reference)
                                << tolerance;
        };
        row("rgb24.bmp", 127, 64, PixelFormat::Bits24, "", 0);
        row("rgb24pal.bmp", 127, 64, PixelFormat::Bits24, "rgb24.bmp", 0);
        row("rgb32.bmp", 127, 64, PixelFormat::Bits32, "rgb24.bmp", 0);
        row("rgb32bfdef.bmp", 127, 64, PixelFormat::Bits32, "rgb24.bmp", 0);
        row("rgb32bf.bmp", 127, 64, PixelFormat::Custom, "rgb24.bmp", 0);
        // One step of a 5-bit channel is 255 / 31 = 8.2, so rounding to the nearest step is off by
        // at most 4.
        row("rgb16.bmp", 127, 64, PixelFormat::Bits15, "rgb24.bmp", 4);
        row("rgb16bfdef.bmp", 127, 64, PixelFormat::Bits15, "rgb16.bmp", 0);
        // Six bits of green would allow less, but red and blue still have five, so the tolerance
        // stays at 4.
        row("rgb16-565.bmp", 127, 64, PixelFormat::Bits16, "rgb24.bmp", 4);
        row("rgb16-565pal.bmp", 127, 64, PixelFormat::Bits16, "rgb16-565.bmp", 0);
        row("pal8.bmp", 127, 64, PixelFormat::Bits8, "", 0);
        row("pal8-0.bmp", 127, 64, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8os2.bmp", 127, 64, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8rle.bmp", 127, 64, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8topdown.bmp", 127, 64, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8v4.bmp", 127, 64, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8v5.bmp", 127, 64, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8gs.bmp", 127, 64, PixelFormat::Bits8, "", 0);
        row("pal8nonsquare.bmp", 127, 32, PixelFormat::Bits8, "", 0);
        // Together with the files 127 wide, these widths give rows with 0, 3, 2 and 1 bytes of
        // padding.
        row("pal8w124.bmp", 124, 61, PixelFormat::Bits8, "", 0);
        row("pal8w125.bmp", 125, 62, PixelFormat::Bits8, "", 0);
        row("pal8w126.bmp", 126, 63, PixelFormat::Bits8, "", 0);
        row("pal4.bmp", 127, 64, PixelFormat::Bits4, "", 0);
        row("pal4rle.bmp", 127, 64, PixelFormat::Bits4, "pal4.bmp", 0);
        row("pal4gs.bmp", 127, 64, PixelFormat::Bits4, "", 0);
        row("pal1.bmp", 127, 64, PixelFormat::Bits1, "", 0);
        row("pal1wb.bmp", 127, 64, PixelFormat::Bits1, "pal1.bmp", 0);
        row("pal1bg.bmp", 127, 64, PixelFormat::Bits1, "", 0);
    }
    void suiteGood()
    {
        QVERIFY2(SuitePresent(), TestPaths::bmpSuiteDir);
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(PixelFormat, format);
        QFETCH(QString, reference);
        QFETCH(int, tolerance);
        Bitmap bitmap;
        QVERIFY(BmpReader::LoadFromFile(SuiteFile("g", name), bitmap));
        QCOMPARE(bitmap.Width(), width);
        QCOMPARE(bitmap.Height(), height);
        QCOMPARE(bitmap.Format(), format);
        int headerWidth = 0;
        int headerHeight = 0;
        QVERIFY(BmpReader::ReadHeader(SuiteFile("g", name), headerWidth, headerHeight));
        QCOMPARE(headerWidth, width);
        QCOMPARE(headerHeight, height);

        QImage expected;
        if (reference.isEmpty()) {
            // Qt may return palette files as indexed images, so the result is converted to the
            // format BmpReader gives before the two are compared.
            expected = QImage(SuiteFile("g", name)).convertToFormat(QImage::Format_RGB32);
        } else {
            // The reference is decoded by the code under test, so it proves something only because
            // it has a row of its own. Following the references ends at a file that is compared
            // with Qt's decoder; a new row must keep it that way.
            Bitmap other;
            QVERIFY(BmpReader::LoadFromFile(SuiteFile("g", reference), other));
            expected = other.Image();
        }
        // MaxChannelDifference() reads both images at the same positions, so the sizes must be
        // known to be equal first.
        QCOMPARE(expected.size(), bitmap.Image().size());
        if (tolerance == 0)
            QCOMPARE(bitmap.Image(), expected);
        else
            QVERIFY(MaxChannelDifference(bitmap.Image(), expected) <= tolerance);
    }

    // Every good file is in the table above.
    void suiteGoodComplete()
    {
        QVERIFY2(SuitePresent(), TestPaths::bmpSuiteDir);
        const QStringList files = QDir(SuiteFile("g", QString())).entryList(QDir::Files);
        // Only the number is compared. A file added to the folder needs a row in suiteGood_data()
        // and a new number here.
        QCOMPARE(files.size(), 27);
    }

    // Bad files: refused with the target untouched, or, where the damage does not stop a sensible picture
    // (fields nobody needs, indices beyond the palette, RLE runs past the picture's edges, which are cut),
    // decoded at their full size.
    void suiteBad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("decodes");
        auto row = [](const char* name, bool decodes) { QTest::newRow(name) << QString::fromLatin1(name) << decodes; };
        row("badbitcount.bmp", false);
        row("badheadersize.bmp", false);
        row("badplanes.bmp", false);
        row("badwidth.bmp", false);
        row("reallybig.bmp", false); // 3000000 x 2000000: refused from the header alone
        row("rletopdown.bmp", false);
        row("shortfile.bmp", false);
        row("badbitssize.bmp", true);    // image size field not used
        row("badfilesize.bmp", true);    // file size field not used
        row("baddens1.bmp", true);       // resolution not used
        row("baddens2.bmp", true);       // resolution not used
        row("badpalettesize.bmp", true); // colour count cut to what fits before the pixels
        row("pal8badindex.bmp", true);   // missing colours are black
        row("rgb16-880.bmp", true);      // masks 8-8-0: blue is always 0
        row("badrle.bmp", true);
        row("badrlebis.bmp", true);
        row("badrleter.bmp", true);
        row("badrle4.bmp", true);
        row("badrle4bis.bmp", true);
        row("badrle4ter.bmp", true);
    }
    void suiteBad()
    {
        QVERIFY2(SuitePresent(), TestPaths::bmpSuiteDir);
        QFETCH(QString, name);
        QFETCH(bool, decodes);
        const QString path = SuiteFile("b", name);
        // A missing file would be refused as well, and the rows that expect a refusal would then
        // pass for the wrong reason.
        QVERIFY(QFile::exists(path));
        Bitmap bitmap = Sentinel();
        QCOMPARE(BmpReader::LoadFromFile(path, bitmap), decodes);
        int width = -1;
        int height = -1;
        // Header and full load must agree, which means that the damage in these files is either
        // found in the header check or tolerated by both.
        QCOMPARE(BmpReader::ReadHeader(path, width, height), decodes);
        if (decodes) {
            QCOMPARE(bitmap.Width(), 127);
            QCOMPARE(bitmap.Height(), 64);
            QCOMPARE(width, 127);
        } else {
            VerifyUntouched(bitmap);
            // Still the starting value: a refused header sets nothing.
            QCOMPARE(width, -1);
        }
    }

    void suiteBadComplete()
    {
        QVERIFY2(SuitePresent(), TestPaths::bmpSuiteDir);
        // Matches the rows of suiteBad_data(), so both have to change together.
        QCOMPARE(QDir(SuiteFile("b", QString())).entryList(QDir::Files).size(), 20);
    }

    // Questionable files: each decodes or is refused as listed, never crashes. Decoded ones that show the
    // reference picture in full depth match rgb24.bmp or pal8.bmp.
    void suiteQuestionable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<PixelFormat>("format");
        // Unlike in suiteGood_data(), an empty reference means that the pixels are not compared at
        // all, only the size and the format.
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("tolerance");
        auto row = [](const char* name, bool decodes, PixelFormat format, const char* reference, int tolerance) {
            QTest::newRow(name) << QString::fromLatin1(name) << decodes << format << QString::fromLatin1(reference)
                                << tolerance;
        };
        // Fills the format column of refused files. It is not compared, because the test returns
        // before it gets there.
        const PixelFormat none = PixelFormat::Device;
        row("pal1huffmsb.bmp", false, none, "", 0); // OS/2 Huffman
        row("pal2.bmp", false, none, "", 0);        // 2 bits per pixel
        row("pal2color.bmp", false, none, "", 0);
        row("rgb24jpeg.bmp", false, none, "", 0);
        row("rgb24png.bmp", false, none, "", 0);
        row("rgb24rle24.bmp", false, none, "", 0); // OS/2 RLE24
        row("rgba64.bmp", false, none, "", 0);
        row("pal1p1.bmp", true, PixelFormat::Bits1, "", 0);
        row("pal4rlecut.bmp", true, PixelFormat::Bits4, "", 0);
        row("pal4rletrns.bmp", true, PixelFormat::Bits4, "", 0);
        row("pal8rlecut.bmp", true, PixelFormat::Bits8, "", 0);
        row("pal8rletrns.bmp", true, PixelFormat::Bits8, "", 0);
        row("pal8offs.bmp", true, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8os2-hs.bmp", true, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8os2-sz.bmp", true, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8os2sp.bmp", true, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8os2v2-16.bmp", true, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8os2v2-40sz.bmp", true, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8os2v2-sz.bmp", true, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8os2v2.bmp", true, PixelFormat::Bits8, "pal8.bmp", 0);
        row("pal8oversizepal.bmp", true, PixelFormat::Bits8, "pal8.bmp", 0);
        row("rgb16-231.bmp", true, PixelFormat::Custom, "", 0);
        row("rgb16-3103.bmp", true, PixelFormat::Custom, "", 0);
        row("rgb16faketrns.bmp", true, PixelFormat::Bits15, "rgb16.bmp", 0);
        row("rgba16-5551.bmp", true, PixelFormat::Bits15, "rgb16.bmp", 0);
        row("rgba16-1924.bmp", true, PixelFormat::Custom, "", 0);
        row("rgba16-4444.bmp", true, PixelFormat::Custom, "", 0);
        row("rgb24largepal.bmp", true, PixelFormat::Bits24, "rgb24.bmp", 0);
        row("rgb24lprof.bmp", true, PixelFormat::Bits24, "rgb24.bmp", 0);
        row("rgb24prof.bmp", true, PixelFormat::Bits24, "rgb24.bmp", 0);
        row("rgb24prof2.bmp", true, PixelFormat::Bits24, "", 0); // other colours, meant for its profile
        row("rgb32fakealpha.bmp", true, PixelFormat::Bits32, "rgb24.bmp", 0);
        row("rgb32-xbgr.bmp", true, PixelFormat::Custom, "rgb24.bmp", 0);
        row("rgb32h52.bmp", true, PixelFormat::Custom, "rgb24.bmp", 0);
        row("rgb32-111110.bmp", true, PixelFormat::Custom, "rgb24.bmp", 1);
        row("rgb32-7187.bmp", true, PixelFormat::Custom, "rgb24.bmp", 1);
        // The alpha files differ from rgb24.bmp where their pixels are transparent; alpha is dropped.
        row("rgba32-1.bmp", true, PixelFormat::Bits32, "rgba32-2.bmp", 0);
        row("rgba32-2.bmp", true, PixelFormat::Custom, "", 0);
        row("rgba32-1010102.bmp", true, PixelFormat::Custom, "rgba32-2.bmp", 0);
        row("rgba32-81284.bmp", true, PixelFormat::Custom, "rgba32-2.bmp", 0);
        row("rgba32-61754.bmp", true, PixelFormat::Custom, "", 0);
        row("rgba32abf.bmp", true, PixelFormat::Custom, "rgba32-2.bmp", 0);
        row("rgba32h56.bmp", true, PixelFormat::Custom, "rgba32-2.bmp", 0);
    }
    void suiteQuestionable()
    {
        QVERIFY2(SuitePresent(), TestPaths::bmpSuiteDir);
        QFETCH(QString, name);
        QFETCH(bool, decodes);
        QFETCH(PixelFormat, format);
        QFETCH(QString, reference);
        QFETCH(int, tolerance);
        const QString path = SuiteFile("q", name);
        QVERIFY(QFile::exists(path));
        Bitmap bitmap = Sentinel();
        QCOMPARE(BmpReader::LoadFromFile(path, bitmap), decodes);
        if (!decodes) {
            VerifyUntouched(bitmap);
            return;
        }
        QCOMPARE(bitmap.Width(), 127);
        QCOMPARE(bitmap.Height(), 64);
        QCOMPARE(bitmap.Format(), format);
        if (reference.isEmpty())
            return;
        Bitmap other;
        // The reference files whose names start with rgba lie in the folder of questionable files,
        // the others among the good ones.
        const QString folder = reference.startsWith(QLatin1String("rgba")) ? QStringLiteral("q") : QStringLiteral("g");
        QVERIFY(BmpReader::LoadFromFile(SuiteFile(qPrintable(folder), reference), other));
        if (tolerance == 0)
            QCOMPARE(bitmap.Image(), other.Image());
        else
            QVERIFY(MaxChannelDifference(bitmap.Image(), other.Image()) <= tolerance);
    }

    void suiteQuestionableComplete()
    {
        QVERIFY2(SuitePresent(), TestPaths::bmpSuiteDir);
        // Matches the rows of suiteQuestionable_data(), so a new file needs a row there and a new
        // number here.
        QCOMPARE(QDir(SuiteFile("q", QString())).entryList(QDir::Files).size(), 43);
    }

    // Sampling reads the same pixels as the whole decode, for every kind of file built here.
    void sampledDecodes_data() { decodes_data(); }
    void sampledDecodes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QImage, expected);
        // Compared with the hand-written picture and not with the reader's own decode, so a fault
        // shared by both ways of reading would still show.
        VerifySampled(file, expected);
    }

    // RLE streams sampled: rows the stream never reaches, or reaches by a delta, are black; a stream that stops
    // early leaves the rows above it black.
    void sampledRle_data() { rle_data(); }
    void sampledRle()
    {
        QFETCH(int, bits);
        QFETCH(QByteArray, stream);
        QFETCH(QImage, expected);
        // Set up as in rle(), so that both tests read the same files.
        BmpFile f;
        f.width = expected.width();
        f.height = expected.height();
        f.bitCount = quint16(bits);
        f.compression = bits == 8 ? 1 : 2;
        f.colorsUsed = 4;
        f.palette = FourColours;
        f.pixels = stream;
        VerifySampled(f.Build(), expected);
    }

    // Every prefix of a file: sampled where the whole decode reads it (RLE prefixes), refused where it refuses.
    void sampledTruncated_data() { truncated_data(); }
    void sampledTruncated()
    {
        QFETCH(QByteArray, file);
        for (qsizetype length = 1; length < file.size(); ++length) {
            const QByteArray cut = file.left(length);
            Bitmap whole;
            // The whole decode decides what is expected of each prefix. If it loads, its picture
            // is the reference for the sampling, black parts included.
            if (BmpReader::LoadFromData(cut, whole)) {
                VerifySampled(cut, whole.Image());
                continue;
            }
            QImage target = GreyTarget(QSize(2, 2));
            // Column 0 and row 0 exist in any picture that has pixels, so the arguments are valid
            // and the status can only come from the header.
            const QVector<int> zeros{0, 0};
            QCOMPARE(BmpReader::DecodeSampled(cut, target, target.rect(), zeros, zeros),
                     BmpReader::Status::HeaderFailed);
            QCOMPARE(BmpReader::DecodeSampled(writeTestFileIn(m_dir, QStringLiteral("cut.bmp"), cut), target,
                                              target.rect(), zeros, zeros),
                     BmpReader::Status::HeaderFailed);
            QCOMPARE(target, GreyTarget(QSize(2, 2)));
        }
    }

    // Refused headers are refused by sampling too, before anything is allocated for what they claim.
    void sampledRefused_data() { refused_data(); }
    void sampledRefused()
    {
        QFETCH(QByteArray, file);
        const QString path = writeTestFileIn(m_dir, QStringLiteral("refused.bmp"), file);
        const PeakMemory peak;
        QVERIFY(peak.IsValid());
        QImage target = GreyTarget(QSize(4, 3));
        // The bit-field files in the table claim 1 x 1 pixels, so columns 1 to 3 would not exist
        // in them. The expected status is still HeaderFailed: the header is judged before the
        // indexes are.
        const QVector<int> columns{0, 1, 2, 3};
        const QVector<int> rows{0, 0, 1};
        QSize size(7, 9);
        QCOMPARE(BmpReader::DecodeSampled(file, target, target.rect(), columns, rows, &size),
                 BmpReader::Status::HeaderFailed);
        QCOMPARE(BmpReader::DecodeSampled(path, target, target.rect(), columns, rows, &size),
                 BmpReader::Status::HeaderFailed);
        // A refused file must not report a size, so the starting value stays.
        QCOMPARE(size, QSize(7, 9));
        QCOMPARE(target, GreyTarget(QSize(4, 3)));
        QCOMPARE_LT(peak.GrowthMiB(), 16);
    }

    // Arguments that disagree are refused with the target untouched; targets of the three 32-bit formats are
    // written with opaque pixels.
    void sampledArguments_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QVector<int>>("columns");
        QTest::addColumn<QVector<int>>("rows");
        QTest::addColumn<bool>("valid");
        const QRect rect(0, 0, 2, 2); // the picture is 5 x 3
        QTest::newRow("RGB32") << QImage::Format_RGB32 << rect << QVector<int>{0, 4} << QVector<int>{0, 2} << true;
        // Columns may run backwards, and a row may be used twice in a row.
        QTest::newRow("ARGB32") << QImage::Format_ARGB32 << rect << QVector<int>{4, 0} << QVector<int>{1, 1} << true;
        QTest::newRow("ARGB32 premultiplied")
            << QImage::Format_ARGB32_Premultiplied << rect << QVector<int>{2, 3} << QVector<int>{0, 2} << true;
        QTest::newRow("24-bit target") << QImage::Format_RGB888 << rect << QVector<int>{0, 4} << QVector<int>{0, 2}
                                       << false;
        QTest::newRow("too few columns") << QImage::Format_RGB32 << rect << QVector<int>{0} << QVector<int>{0, 2}
                                         << false;
        // Three rows for a rectangle two high. The lists must have exactly the rectangle's size,
        // neither fewer entries nor more.
        QTest::newRow("too many rows") << QImage::Format_RGB32 << rect << QVector<int>{0, 1} << QVector<int>{0, 1, 2}
                                       << false;
        QTest::newRow("rows going up") << QImage::Format_RGB32 << rect << QVector<int>{0, 1} << QVector<int>{2, 1}
                                       << false;
        // The picture is 5 wide, so 4 is the last valid column. The row test below does the same
        // with 3 in a picture 3 high.
        QTest::newRow("column past the picture")
            << QImage::Format_RGB32 << rect << QVector<int>{0, 5} << QVector<int>{0, 1} << false;
        QTest::newRow("negative column") << QImage::Format_RGB32 << rect << QVector<int>{-1, 0} << QVector<int>{0, 1}
                                         << false;
        QTest::newRow("row past the picture")
            << QImage::Format_RGB32 << rect << QVector<int>{0, 1} << QVector<int>{0, 3} << false;
        // From (2, 2) to (0, 0) a QRect has width and height -1. The empty lists do not match
        // that, whereas the next row, with a size of 0, is valid and paints nothing.
        QTest::newRow("inverted rect") << QImage::Format_RGB32 << QRect(QPoint(2, 2), QPoint(0, 0)) << QVector<int>{}
                                       << QVector<int>{} << false;
        QTest::newRow("empty rect") << QImage::Format_RGB32 << QRect(0, 0, 0, 0) << QVector<int>{} << QVector<int>{}
                                    << true;
    }
    void sampledArguments()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QRect, rect);
        QFETCH(QVector<int>, columns);
        QFETCH(QVector<int>, rows);
        QFETCH(bool, valid);
        const QByteArray file = Pal8File().Build();
        Bitmap whole;
        QVERIFY(BmpReader::LoadFromData(file, whole));
        QImage untouched(2, 2, format);
        // Half transparent, with four different bytes, so that alpha left over from the background
        // and swapped channels both show.
        untouched.fill(0x80402010);
        const SampledLayout layout{untouched.size(), rect, columns, rows};
        for (const bool fromFile : {true, false}) {
            // A real copy, so that sampling can't write into the image it is compared with.
            QImage target = untouched.copy();
            const BmpReader::Status status =
                fromFile ? BmpReader::DecodeSampled(writeTestFileIn(m_dir, QStringLiteral("args.bmp"), file), target,
                                                    rect, columns, rows)
                         : BmpReader::DecodeSampled(file, target, rect, columns, rows);
            if (!valid) {
                QCOMPARE(status, BmpReader::Status::InvalidArguments);
                QCOMPARE(target, untouched);
                continue;
            }
            QCOMPARE(status, BmpReader::Status::Ok);
            QCOMPARE(target, SampledReference(whole.Image(), untouched, layout));
            // The rectangle covers the whole target, so each pixel was written and must be opaque.
            // The empty rectangle is left out, because there the half-transparent background
            // remains.
            for (int y = 0; y < target.height(); ++y)
                for (int x = 0; x < target.width() && !rect.isEmpty(); ++x)
                    QCOMPARE(qAlpha(target.pixel(x, y)), 255);
        }
    }

    // A zero-length file is a picture of no pixels: only an empty rectangle samples it. A missing file or a folder
    // is refused.
    void sampledEmptyAndMissing()
    {
        const QString empty = writeTestFileIn(m_dir, QStringLiteral("empty.bmp"), QByteArray());
        QImage target = GreyTarget(QSize(1, 1));
        QSize size(5, 5);
        QCOMPARE(BmpReader::DecodeSampled(empty, target, QRect(), {}, {}, &size), BmpReader::Status::Ok);
        QCOMPARE(size, QSize(0, 0));
        QCOMPARE(BmpReader::DecodeSampled(QByteArray(), target, QRect(), {}, {}), BmpReader::Status::Ok);
        // The empty file itself is fine, but it has no column 0, so the fault lies in the
        // arguments. The missing file and the folder below fail earlier, as HeaderFailed.
        QCOMPARE(BmpReader::DecodeSampled(empty, target, target.rect(), {0}, {0}), BmpReader::Status::InvalidArguments);
        QCOMPARE(
            BmpReader::DecodeSampled(m_dir.filePath(QStringLiteral("missing.bmp")), target, target.rect(), {0}, {0}),
            BmpReader::Status::HeaderFailed);
        QCOMPARE(BmpReader::DecodeSampled(m_dir.path(), target, target.rect(), {0}, {0}),
                 BmpReader::Status::HeaderFailed);
        QCOMPARE(target, GreyTarget(QSize(1, 1)));

        int width = -1;
        int height = -1;
        // Starts with a format that an empty file does not have, so that the change to Device is
        // seen.
        PixelFormat format = PixelFormat::Bits8;
        QVERIFY(BmpReader::ReadHeader(empty, width, height, format));
        QCOMPARE(QSize(width, height), QSize(0, 0));
        QCOMPARE(format, PixelFormat::Device);
    }

    // Uncompressed rows are read in bands of at most SampledBandBytes, from either end of the file: a picture of
    // several bands samples the same pixels as its whole decode, and reading a few rows reads little of the file.
    void sampledBands_data()
    {
        QTest::addColumn<bool>("topDown");
        QTest::newRow("bottom-up") << false;
        QTest::newRow("top-down") << true;
    }
    void sampledBands()
    {
        QFETCH(bool, topDown);
        // 2100-byte rows: 499 rows to a band, three bands and a part.
        QImage picture;
        const QByteArray file = Noise24(700, 1600, topDown, &picture);
        // Guards the premise of the test: if the band size is raised, this fails instead of
        // letting the picture fit into one band unnoticed.
        QVERIFY(file.size() > 3 * BmpReader::SampledBandBytes);
        VerifySampled(file, picture);

        const QString path = writeTestFileIn(m_dir, QStringLiteral("bands.bmp"), file);
        QImage target = GreyTarget(QSize(70, 16));
        // Taken after the file was written, so that the difference covers the decode alone.
        const std::optional<qint64> before = BytesRead();
        QCOMPARE(BmpReader::DecodeSampled(path, target, target.rect(), NearestStretch::SourceIndexes(70, 700),
                                          NearestStretch::SourceIndexes(16, 1600)),
                 BmpReader::Status::Ok);
        const std::optional<qint64> after = BytesRead();
        // Sampling 16 rows of 2100 bytes needs 33600 bytes of a file of about 3.36 million; the
        // limit is about 420000. Where the count is not available, only the pixels are checked.
        if (before && after)
            QCOMPARE_LT(*after - *before, file.size() / 8);
        const SampledLayout layout{target.size(), target.rect(), NearestStretch::SourceIndexes(70, 700),
                                   NearestStretch::SourceIndexes(16, 1600)};
        QCOMPARE(target, SampledReference(picture, GreyTarget(target.size()), layout));
    }

    // A large RLE picture is sampled holding one row, never the whole picture, and gives the pixels of its whole
    // decode.
    void sampledLargeRle()
    {
        // 4096 x 4096 (64 MiB as a whole picture) over the least data the header rules allow.
        const QByteArray file = BmpTestFiles::RleClaiming(8, 4096, 4096, 4096 * 4096 / 255 * 2 + 2);
        // The data size above is the exact minimum. 4096 x 4096 / 255 is cut to 65793 pairs, which
        // pay for 16777215 pixels, one too few, so the two extra bytes are needed to be accepted.
        QImage target = GreyTarget(QSize(64, 64));
        const QVector<int> indexes = NearestStretch::SourceIndexes(64, 4096);
        {
            // The measurement ends with this block. The whole decode below takes 64 MiB and must
            // stay after it, or the limit would be exceeded by the reference.
            const PeakMemory peak;
            QVERIFY(peak.IsValid());
            QCOMPARE(BmpReader::DecodeSampled(writeTestFileIn(m_dir, QStringLiteral("large.bmp"), file), target,
                                              target.rect(), indexes, indexes),
                     BmpReader::Status::Ok);
            QCOMPARE_LT(peak.GrowthMiB(), 16);
        }
        Bitmap whole;
        QVERIFY(BmpReader::LoadFromData(file, whole));
        QCOMPARE(target, SampledReference(whole.Image(), GreyTarget(target.size()),
                                          SampledLayout{target.size(), target.rect(), indexes, indexes}));
    }

    // The corpus: every file the whole decode reads is sampled to the same pixels in every layout; every file it
    // refuses is refused.
    void sampledSuite_data()
    {
        QTest::addColumn<QString>("path");
        const QDir suite(QString::fromUtf8(TestPaths::bmpSuiteDir));
        // The row lets sampledSuite() run and fail on the missing folder, where an empty table
        // would have no path to test.
        if (!SuitePresent())
            QTest::newRow("corpus missing") << QString();
        for (const char* folder : {"g", "q", "b"}) {
            // The rows come from the folder listing, so a file added to the corpus is sampled
            // without a change here.
            const QStringList files = QDir(suite.filePath(QString::fromLatin1(folder))).entryList(QDir::Files);
            for (const QString& name : files)
                QTest::newRow(qPrintable(QString::fromLatin1(folder) + '/' + name))
                    << suite.filePath(QString::fromLatin1(folder) + '/' + name);
        }
    }
    void sampledSuite()
    {
        QVERIFY2(SuitePresent(), TestPaths::bmpSuiteDir);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        Bitmap whole;
        if (BmpReader::LoadFromFile(path, whole)) {
            // Layouts() takes a remainder by the width, so it can't be given an empty picture.
            QVERIFY(!whole.IsEmpty());
            VerifySampled(bytes, whole.Image());
            int width = 0;
            int height = 0;
            PixelFormat format = PixelFormat::Device;
            QVERIFY(BmpReader::ReadHeader(path, width, height, format));
            // The format that ReadHeader works out from the header alone must be the one the full
            // load reports.
            QCOMPARE(format, whole.Format());
            return;
        }
        QImage target = GreyTarget(QSize(3, 2));
        // Index 0 is valid in any picture with pixels, so the refusal can't come from the
        // arguments.
        const QVector<int> columns{0, 0, 0};
        const QVector<int> rows{0, 0};
        QCOMPARE(BmpReader::DecodeSampled(path, target, target.rect(), columns, rows), BmpReader::Status::HeaderFailed);
        QCOMPARE(BmpReader::DecodeSampled(bytes, target, target.rect(), columns, rows),
                 BmpReader::Status::HeaderFailed);
        QCOMPARE(target, GreyTarget(QSize(3, 2)));
    }
};

// QImage works without a display, so a plain core application is enough here.
QTEST_GUILESS_MAIN(tst_BmpReader)
#include "tst_BmpReader.moc"
