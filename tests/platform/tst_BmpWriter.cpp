/*
 * Checks the bytes that BmpWriter::Encode32 makes and the way BmpWriter::SaveToFile puts them on
 * disk. The encoding tests compare with hand-written bytes, with the same picture held in another
 * pixel format, and with what BmpReader reads back. The saving tests work in temporary folders and
 * look at the returned result, the file's content and, in most cases, the folder listing. A
 * refused or failed save must leave the old file as it was.
 */
#include "platform/BmpReader.h"
#include "platform/BmpWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// 3 x 2 with every channel of every pixel different: (1,2,3) (4,5,6) (7,8,9) over (10,11,12) (13,14,15) (16,17,18).
QImage Picture3x2()
{
    QImage image(3, 2, QImage::Format_RGB32);
    int v = 1;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x, v += 3)
            image.setPixel(x, y, qRgb(v, v + 1, v + 2));
    return image;
}

// An unreadable file and an empty one both give an empty array, so compare the result with content
// that is not empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. A short write counts as failure, and the file is closed on
// return, ready for the next call.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_BmpWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerAndRows()
    {
        const QByteArray bytes = BmpWriter::Encode32(Picture3x2());
        // The numbers are little-endian: 78 is 0x4e, stored as 4e 00 00 00, and comes from 54
        // header bytes plus 24 pixel bytes.
        const QByteArray header = QByteArray::fromHex("424d"       // "BM"
                                                      "4e000000"   // file size 78
                                                      "00000000"   // reserved
                                                      "36000000"   // pixels at 54
                                                      "28000000"   // information header size 40
                                                      "03000000"   // width
                                                      "02000000"   // height, positive: bottom-up
                                                      "0100"       // planes
                                                      "2000"       // 32 bits per pixel
                                                      "00000000"   // BI_RGB
                                                      "18000000"   // image size 3 * 4 * 2
                                                      "00000000"   // horizontal resolution
                                                      "00000000"   // vertical resolution
                                                      "00000000"   // colours used
                                                      "00000000"); // colours important
        QCOMPARE(header.size(), 54);
        // Bottom row first, each pixel blue, green, red, 0.
        const QByteArray rows = QByteArray::fromHex("0c0b0a00"
                                                    "0f0e0d00"
                                                    "12111000"
                                                    "03020100"
                                                    "06050400"
                                                    "09080700");
        QCOMPARE(bytes.size(), 78);
        QCOMPARE(bytes.left(54).toHex(' '), header.toHex(' '));
        QCOMPARE(bytes.mid(54).toHex(' '), rows.toHex(' '));
    }

    void otherFormatsConverted()
    {
        // RGB888 rows take 9 bytes padded to 12, so copying scan lines unconverted would give
        // other bytes.
        QImage rgb888 = Picture3x2().convertToFormat(QImage::Format_RGB888);
        QCOMPARE(BmpWriter::Encode32(rgb888), BmpWriter::Encode32(Picture3x2()));
        QImage argb(1, 1, QImage::Format_ARGB32);
        argb.setPixel(0, 0, qRgba(10, 20, 30, 255));
        // Alpha 255 is not carried over: the fourth byte is 0, after 30, 20, 10 as 1e, 14, 0a.
        QCOMPARE(BmpWriter::Encode32(argb).mid(54).toHex(), QByteArray("1e140a00"));
    }

    void nullImage() { QVERIFY(BmpWriter::Encode32(QImage()).isEmpty()); }

    void roundTrip_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("3 x 2") << QSize(3, 2);
        QTest::newRow("1 x 1") << QSize(1, 1);
        QTest::newRow("odd width 7 x 5") << QSize(7, 5);
        QTest::newRow("one row") << QSize(33, 1);
    }
    void roundTrip()
    {
        QFETCH(QSize, size);
        QImage image(size, QImage::Format_RGB32);
        // 37 and 91 are odd, so red differs from column to column and green from row to row at
        // these sizes, and a misplaced pixel shows. Pixel (2, 1), for example, is (74, 91, 31).
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x * y * 13 + 5) % 256));
        Bitmap bitmap;
        QVERIFY(BmpReader::LoadFromData(BmpWriter::Encode32(image), bitmap));
        QCOMPARE(bitmap.Format(), PixelFormat::Bits32);
        // QImage equality covers size and format too, so the reader must hand back RGB32; for that
        // format the unused fourth byte is left out of the comparison.
        QCOMPARE(bitmap.Image(), image);
    }

    void saveToFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("wall.bmp"));
        // 5000 old bytes against 78 new ones: a save that overwrote without shortening the file
        // would leave a tail of x.
        QVERIFY(WriteAll(path, QByteArray(5000, 'x')));
        QVERIFY(BmpWriter::SaveToFile(Picture3x2(), path));
        QCOMPARE(ReadAll(path), BmpWriter::Encode32(Picture3x2()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("wall.bmp")});
    }

    void saveRefused_data()
    {
        // Paths are relative to the folder that saveRefused() fills with old.bmp and folder;
        // nothing there creates missing.
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("missing folder") << QStringLiteral("missing/wall.bmp");
        QTest::newRow("parent is a file") << QStringLiteral("old.bmp/wall.bmp");
        QTest::newRow("path is a folder") << QStringLiteral("folder");
    }
    void saveRefused()
    {
        QFETCH(QString, relativePath);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray old("old picture");
        QVERIFY(WriteAll(dir.filePath(QStringLiteral("old.bmp")), old));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(!BmpWriter::SaveToFile(Picture3x2(), dir.filePath(relativePath)));
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("old.bmp"))), old);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
        // The listing is sorted by name. It also shows that the save did not create the missing
        // parent folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("folder"), QStringLiteral("old.bmp")}));
    }

    // Nothing to write: the old file stays.
    void nullImageKeepsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wall.bmp"));
        QVERIFY(WriteAll(path, "old"));
        QVERIFY(!BmpWriter::SaveToFile(QImage(), path));
        QCOMPARE(ReadAll(path), QByteArray("old"));
    }

    // A write that fails half-way (here the process's file size limit, which binds root too) leaves the old
    // file whole and no temporary file behind.
    void failedWriteKeepsFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("wall.bmp"));
        const QByteArray old(300, 'o');
        QVERIFY(WriteAll(path, old));

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Only the soft limit is lowered; with the hard limit untouched, the process may raise it
        // again without privileges.
        rlimit small = saved;
        small.rlim_cur = 1000;
        // Past the limit the system sends SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error instead, so this has to come before the limit is set.
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The image needs 54 + 100 * 100 * 4 = 40054 bytes, far past 1000. The result is checked
        // only after the limit is restored, because a failing QVERIFY returns at once and would
        // leave the limit on for the tests that follow.
        const bool saved100 = BmpWriter::SaveToFile(QImage(100, 100, QImage::Format_RGB32), path);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!saved100);
        QCOMPARE(ReadAll(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("wall.bmp")});
    }
};

QTEST_GUILESS_MAIN(tst_BmpWriter)
#include "tst_BmpWriter.moc"
