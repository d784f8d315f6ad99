// Writes the seed corpora: a few tiny valid inputs per target, made with the builders the tests use, so the
// fuzzer starts from the formats' real structure. Run: build-fuzz/make_seeds fuzz/corpus
#include "BinaryTestFiles.h"
#include "JpegTestFiles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtEndian>

#include <cstdio>

namespace {

// Write puts this folder before each path. main sets it before the first seed is written; left
// empty, the paths would start at the filesystem root.
QString g_root;

void Write(const char* target, const char* name, const QByteArray& bytes)
{
    QDir().mkpath(g_root + QLatin1Char('/') + QLatin1String(target));
    QFile file(g_root + QLatin1Char('/') + QLatin1String(target) + QLatin1Char('/') + QLatin1String(name));
    // A short write counts as a failure, while an empty seed passes because 0 bytes written equals
    // its size.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s/%s\n", target, name);
        std::exit(1);
    }
}

void Put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void Put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// A Windows bitmap with an info header (40 bytes), or a larger V4 header when masks are given, the palette
// and the pixel bytes as given (rows already padded, or an RLE stream).
QByteArray Bmp(int width, int height, int bits, int compression, const QList<quint32>& palette,
               const QByteArray& pixels, const QList<quint32>& masks = {})
{
    const int headerSize = masks.isEmpty() ? 40 : 108;
    // The pixels start after the 14-byte file header, the info header and four bytes per colour:
    // 14 + 40 + 8 = 62 for two colours, 14 + 108 = 122 for masks without a palette.
    const quint32 offset = 14 + headerSize + 4 * palette.size();
    QByteArray out("BM");
    Put32(out, offset + pixels.size());
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, headerSize);
    Put32(out, quint32(width));
    Put32(out, quint32(height));
    Put16(out, 1);
    Put16(out, quint16(bits));
    Put32(out, quint32(compression));
    Put32(out, quint32(pixels.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    // The real number of colours has to be stated: zero would mean a full table, 256 entries at 8
    // bits, where the seeds give four.
    Put32(out, quint32(palette.size()));
    Put32(out, 0);
    // The masks follow the first 40 header bytes, in the order red, green, blue, alpha. Four of
    // them bring the file to 70 bytes, and 52 zeros then fill the V4 header up to 122.
    if (!masks.isEmpty()) {
        for (quint32 mask : masks)
            Put32(out, mask);
        while (out.size() < 14 + headerSize)
            out.append('\0');
    }
    // Little-endian order turns 0xff0000 into 00 00 FF 00, the blue, green, red, zero order of a
    // palette entry.
    for (quint32 colour : palette)
        Put32(out, colour);
    return out + pixels;
}

// An OS/2 1.x bitmap: 12-byte core header and 3-byte palette entries.
QByteArray CoreBmp()
{
    QByteArray out("BM");
    const quint32 offset = 14 + 12 + 3 * 4;
    const QByteArray pixels = QByteArray::fromHex("00010203"
                                                  "03020100");
    Put32(out, offset + pixels.size());
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 12);
    // Width and height take 16 bits each here. The core header has no field for the number of
    // colours, so only the pixel offset, 38, tells that four entries are present instead of 256.
    Put16(out, 4);
    Put16(out, 2);
    Put16(out, 1);
    Put16(out, 8);
    out += QByteArray::fromHex("000000"
                               "0000ff"
                               "00ff00"
                               "ff0000");
    return out + pixels;
}

void Bitmaps()
{
    const QList<quint32> two{0x000000, 0xffffff};
    const QList<quint32> four{0x000000, 0xff0000, 0x00ff00, 0x0000ff};
    // Each row is padded to four bytes and the bottom row comes first. A8 is 10101000, so the five
    // pixels are 1, 0, 1, 0, 1 and the last three bits are unused.
    Write("fuzz_bmp", "bits1.bmp",
          Bmp(5, 2, 1, 0, two,
              QByteArray::fromHex("a8000000"
                                  "50000000")));
    Write("fuzz_bmp", "bits4.bmp",
          Bmp(3, 2, 4, 0, four,
              QByteArray::fromHex("01200000"
                                  "32100000")));
    // The negative height makes the first stored row the top one.
    Write("fuzz_bmp", "bits8-topdown.bmp",
          Bmp(3, -2, 8, 0, four,
              QByteArray::fromHex("00010200"
                                  "03020100")));
    Write("fuzz_bmp", "bits24.bmp",
          Bmp(2, 2, 24, 0, {},
              QByteArray::fromHex("0000ff00ff000000"
                                  "ff0000ffffff0000")));
    // Stored low byte first, 00 F8 is 0xF800, full red, and E0 07 is 0x07E0, full green. The
    // fourth mask is zero: no alpha.
    Write("fuzz_bmp", "bits16-565.bmp",
          Bmp(2, 1, 16, 3, {}, QByteArray::fromHex("00f8e007"), {0xf800, 0x07e0, 0x001f, 0}));
    Write("fuzz_bmp", "bits32-v4.bmp",
          Bmp(1, 2, 32, 3, {},
              QByteArray::fromHex("ff000000"
                                  "00ff0000"),
              {0xff0000, 0xff00, 0xff, 0xff000000}));
    // RLE8: a run, an absolute stretch, a delta, end of line, end of bitmap.
    Write("fuzz_bmp", "rle8.bmp",
          Bmp(6, 3, 8, 1, four,
              QByteArray::fromHex("0301"
                                  "0003020103 00"
                                  "0000"
                                  "00020101"
                                  "0202"
                                  "0001")));
    // RLE4: runs of two alternating colours and an absolute stretch.
    Write("fuzz_bmp", "rle4.bmp",
          Bmp(6, 2, 4, 2, four,
              QByteArray::fromHex("0612"
                                  "0000"
                                  "000412300000"
                                  "0001")));
    Write("fuzz_bmp", "core.bmp", CoreBmp());
    Write("fuzz_bmp", "empty.bmp", QByteArray());
}

void Jpegs()
{
    using JpegTestFiles::Options;
    Write("fuzz_jpeg", "baseline420.jpg", JpegTestFiles::SyntheticJpeg(16, 16, Options{60}));
    // 17 by 9 is one pixel more each way than the 16 by 8 unit of 4:2:2 sampling, so the units at
    // the right and bottom edges are only partly filled.
    Options progressive{50};
    progressive.progressive = true;
    progressive.sampling = JpegTestFiles::Sampling::S422;
    Write("fuzz_jpeg", "progressive422.jpg", JpegTestFiles::SyntheticJpeg(17, 9, progressive));
    Options gray{50};
    gray.colors = JpegTestFiles::Colors::Grayscale;
    gray.restartRows = 1;
    Write("fuzz_jpeg", "gray-restart.jpg", JpegTestFiles::SyntheticJpeg(8, 24, gray));
    Options cmyk{50};
    cmyk.colors = JpegTestFiles::Colors::Ycck;
    Write("fuzz_jpeg", "ycck.jpg", JpegTestFiles::SyntheticJpeg(9, 8, cmyk));
}

void Versions()
{
    using namespace BinaryTestFiles;
    // The table's key spells the translation pair in hexadecimal, 040C then 04E4, so the
    // translation names this very table.
    const QByteArray block = VersionBlock({{QStringLiteral("040C04E4"),
                                            {{QStringLiteral("ProductName"), QStringLiteral("Quorvelle")},
                                             {QStringLiteral("CompanyName"), QStringLiteral("Équipe")},
                                             {QStringLiteral("FileVersion"), QStringLiteral("1.0.0")}}}},
                                          {{0x040c, 0x04e4}});
    Write("fuzz_versioninfo", "block", block);
    Write("fuzz_versioninfo", "elf64", Elf({{".quorvelle_version", block}, {".quorvelle_icon", PngIcon(2, Qt::red)}}));
    Write("fuzz_versioninfo", "elf32-be", Elf({{".quorvelle_version", block}}, false, true));
    // In Windows resources, type 14 is an icon group, 3 a single icon and 16 the version block.
    // The group refers to its icon by id, here 2.
    Write("fuzz_versioninfo", "pe32plus",
          Pe({{14, 1, GroupIcon({{2, 32, 2}})}, {3, 2, DibIcon(2, Qt::blue)}, {16, 1, block}}));
    Write("fuzz_versioninfo", "pe32", Pe({{16, 1, block}}, false));
}

void Settings()
{
    // fuzz_inifile reads and rewrites the first two sections; the last is a foreign one that
    // saving has to keep.
    Write("fuzz_inifile", "program.ini",
          "; made by hand\n[Quorvelle]\nDossier=/home/user/Images\nDelai=0x1F\nActif=1\n\n"
          "[FileList]\nFile0=/home/user/a.jpg\nFile1 = /home/user/b.bmp \n\n[Autre]\nclé=valeur\n");
    // Hard cases for the parser: a section repeated in other letter case, a header without its
    // closing bracket and a line with neither key nor value.
    Write("fuzz_inifile", "crlf.ini", "[filelist]\r\nfile0=$7fffffff\r\n[FileList]\r\nx=-12\r\n[Autre\r\n=\r\n");
    Write("fuzz_inifile", "empty.ini", "");
}

void DropLists()
{
    Write("fuzz_droplist", "files.uri",
          "# a comment\r\nfile:///home/user/a%20b.jpg\r\nhttps://example.org/c.jpg\r\nfile://host/share/d.bmp\r\n"
          "file:///tmp/%C3%A9t%C3%A9.jpeg\r\n");
    Write("fuzz_droplist", "one.uri", "file:///tmp/x.bmp");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    // The platform plugin is chosen while the application object is built, so this has to be set
    // before it; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <corpus folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    Bitmaps();
    Jpegs();
    Versions();
    Settings();
    DropLists();
    return 0;
}
