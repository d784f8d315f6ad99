#include "FullDisk.h"
#include "TestFiles.h"
#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtEndian>

#include <algorithm>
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

// A device that takes the first `capacity` bytes and then refuses every write, as a full disk does.
class LimitedDevice : public QIODevice
{
public:
    explicit LimitedDevice(qint64 capacity) : m_capacity(capacity) { open(QIODevice::WriteOnly); }
    QByteArray bytes;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 room = m_capacity - bytes.size();
        if (room <= 0)
            return -1;
        const qint64 taken = std::min(room, size);
        bytes.append(data, taken);
        return taken;
    }

private:
    qint64 m_capacity;
};

// A picture whose every pixel differs from its neighbours, with the top byte set as Format_RGB32 keeps it.
QImage Varied(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x * y * 13 + 5) % 256));
    return image;
}

// The pixel rows of the file, written out the plain way: bottom row first, blue, green, red, 0.
QByteArray ExpectedRows(const QImage& image)
{
    QByteArray rows;
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            rows.append(char(qBlue(pixel))).append(char(qGreen(pixel))).append(char(qRed(pixel))).append('\0');
        }
    }
    return rows;
}

} // namespace

class tst_BmpWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerAndRows()
    {
        const QByteArray bytes = BmpWriter::Encode32(Picture3x2());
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

    // Streamed to a device, the bytes are the same file, whatever the number of chunks the rows take.
    void writeToDevice_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("3 x 2, one chunk") << QSize(3, 2);
        QTest::newRow("300 x 200, chunks and a partial last one") << QSize(300, 200);
        QTest::newRow("rows wider than a chunk") << QSize(20000, 3);
    }
    void writeToDevice()
    {
        QFETCH(QSize, size);
        const QImage image = Varied(size);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(BmpWriter::Write32(image, buffer));
        const qint64 fileSize = 54 + qint64(size.width()) * size.height() * 4;
        QCOMPARE(bytes.size(), fileSize);
        QCOMPARE(BmpWriter::FileSize32(size), fileSize);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 2), quint32(fileSize));
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 18), size.width());
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 22), size.height());
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 34), quint32(fileSize - 54));
        QVERIFY(bytes.mid(54) == ExpectedRows(image));
        QCOMPARE(BmpWriter::Encode32(image), bytes);

        // Written again over the same device from its start, as the wallpaper is each time.
        QVERIFY(buffer.seek(0));
        QVERIFY(BmpWriter::Write32(image.mirrored(true, true), buffer));
        QCOMPARE(bytes.size(), fileSize);
        QVERIFY(bytes.mid(54) == ExpectedRows(image.mirrored(true, true)));
    }

    // A device that stops taking bytes, in the headers, in the first chunk of rows or in the last one.
    void failedDeviceWrite_data()
    {
        QTest::addColumn<qint64>("capacity");
        const qint64 fileSize = 54 + 300 * 200 * 4;
        QTest::newRow("nothing taken") << qint64(0);
        QTest::newRow("in the headers") << qint64(20);
        QTest::newRow("in the first rows") << qint64(54 + 1000);
        QTest::newRow("one byte short") << fileSize - 1;
    }
    void failedDeviceWrite()
    {
        QFETCH(qint64, capacity);
        const QImage image = Varied(QSize(300, 200));
        LimitedDevice device(capacity);
        QVERIFY(!BmpWriter::Write32(image, device));
        QCOMPARE(device.bytes.size(), capacity);
        // Exactly enough room: the same call succeeds.
        LimitedDevice roomy(54 + 300 * 200 * 4);
        QVERIFY(BmpWriter::Write32(image, roomy));
        QCOMPARE(roomy.bytes, BmpWriter::Encode32(image));
    }

    void nothingToWrite()
    {
        QByteArray bytes;
        QBuffer open(&bytes);
        QVERIFY(open.open(QIODevice::WriteOnly));
        QVERIFY(!BmpWriter::Write32(QImage(), open));
        QVERIFY(bytes.isEmpty());
        // A device that is not open takes nothing.
        QBuffer closed;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("device not open")));
        QVERIFY(!BmpWriter::Write32(Picture3x2(), closed));
        QVERIFY(closed.data().isEmpty());
    }

    void fileSizeLimits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << qint64(54 + 1920 * 1080 * 4);
        QTest::newRow("empty") << QSize(0, 10) << qint64(0);
        QTest::newRow("invalid") << QSize(-1, -1) << qint64(0);
        QTest::newRow("largest that fits") << QSize(16384, 32767) << qint64(54) + qint64(16384) * 32767 * 4;
        QTest::newRow("beyond 32-bit sizes") << QSize(46341, 46341) << qint64(0);
    }
    void fileSizeLimits()
    {
        QFETCH(QSize, size);
        QFETCH(qint64, expected);
        QCOMPARE(BmpWriter::FileSize32(size), expected);
    }

    void otherFormatsConverted()
    {
        QImage rgb888 = Picture3x2().convertToFormat(QImage::Format_RGB888);
        QCOMPARE(BmpWriter::Encode32(rgb888), BmpWriter::Encode32(Picture3x2()));
        QImage argb(1, 1, QImage::Format_ARGB32);
        argb.setPixel(0, 0, qRgba(10, 20, 30, 255));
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
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x * y * 13 + 5) % 256));
        Bitmap bitmap;
        QVERIFY(BmpReader::LoadFromData(BmpWriter::Encode32(image), bitmap));
        QCOMPARE(bitmap.Format(), PixelFormat::Bits32);
        QCOMPARE(bitmap.Image(), image);
    }

    void saveToFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("wall.bmp"));
        QVERIFY(writeTestFile(path, QByteArray(5000, 'x')));
        QVERIFY(BmpWriter::SaveToFile(Picture3x2(), path));
        QCOMPARE(readTestFile(path), BmpWriter::Encode32(Picture3x2()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("wall.bmp")});
    }

    // A save started in the background: every byte is written when it returns (the image may be drawn into
    // again), the old file stays until the commit is finished, and then the new one is in place alone.
    void startedSaveFinishes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("wall.bmp"));
        const QByteArray old(5000, 'x');
        QVERIFY(writeTestFile(path, old));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QByteArray expected = BmpWriter::Encode32(picture);
        QThreadPool committer;
        std::unique_ptr<BmpWriter::PendingSave> pending = BmpWriter::StartSave(picture, path, committer);
        QVERIFY(pending);
        picture.fill(Qt::red);
        const QByteArray meanwhile = readTestFile(path);
        QVERIFY(meanwhile == old || meanwhile == expected);
        QVERIFY(pending->Finish());
        QVERIFY(pending->Finish());
        QCOMPARE(readTestFile(path), expected);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("wall.bmp")});

        // Its end waits for the commit too.
        picture.fill(Qt::green);
        BmpWriter::StartSave(picture, path, committer).reset();
        QCOMPARE(readTestFile(path), BmpWriter::Encode32(picture));
    }

    void saveRefused_data()
    {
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
        QVERIFY(writeTestFile(dir.filePath(QStringLiteral("old.bmp")), old));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(!BmpWriter::SaveToFile(Picture3x2(), dir.filePath(relativePath)));
        QCOMPARE(readTestFile(dir.filePath(QStringLiteral("old.bmp"))), old);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("folder"), QStringLiteral("old.bmp")}));
    }

    // Nothing to write: the old file stays.
    void nullImageKeepsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wall.bmp"));
        QVERIFY(writeTestFile(path, "old"));
        QVERIFY(!BmpWriter::SaveToFile(QImage(), path));
        QCOMPARE(readTestFile(path), QByteArray("old"));
    }

    // A write that fails half-way (here the process's file size limit, which binds root too) leaves the old
    // file whole and no temporary file behind.
    void failedWriteKeepsFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("wall.bmp"));
        const QByteArray old(300, 'o');
        QVERIFY(writeTestFile(path, old));

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 1000;
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved100 = BmpWriter::SaveToFile(QImage(100, 100, QImage::Format_RGB32), path);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!saved100);
        QCOMPARE(readTestFile(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("wall.bmp")});
    }

    // On a disk that is full, whatever the picture's size: the old file stays whole, and a save started in the
    // background starts nothing (the caller installs nothing). Qt buffers 16 KiB before it writes, so a small
    // picture's failure shows only when the buffer is flushed; a screen-sized one is written in pieces larger than
    // that, each refused at once.
    void fullDiskKeepsFile_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("background");
        for (const bool background : {false, true}) {
            const char* how = background ? "started in the background" : "saved";
            QTest::addRow("picture smaller than Qt's buffer, %s", how) << QSize(16, 16) << background;
            QTest::addRow("picture larger than Qt's buffer, %s", how) << QSize(256, 256) << background;
        }
    }
    void fullDiskKeepsFile()
    {
        QFETCH(QSize, size);
        QFETCH(bool, background);
        FullDisk disk;
        if (!disk.IsMounted())
            QSKIP(qPrintable(disk.SkipReason()));
        const QByteArray old(300, 'o');
        QVERIFY(disk.Put(QStringLiteral("wall.bmp"), old));
        QVERIFY(disk.Fill());
        const QStringList before = QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString path = disk.FilePath(QStringLiteral("wall.bmp"));
        QThreadPool committer;
        if (background)
            QVERIFY(!BmpWriter::StartSave(picture, path, committer));
        else
            QVERIFY(!BmpWriter::SaveToFile(picture, path));
        QCOMPARE(readTestFile(path), old);
        QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden), before);
    }
};

QTEST_GUILESS_MAIN(tst_BmpWriter)
#include "tst_BmpWriter.moc"
