/*
 * Writes small encoded files into a temporary folder, loads them by path into a target that mostly
 * holds an older picture, and checks the returned bool together with the target's size, format and
 * pixels. Both matter, because a false result does not by itself mean that the target was kept: a
 * file refused at its header leaves it alone, while one that fails in its data has already resized
 * it. The sample bitmap is encoded in initTestCase, which Qt runs before the data functions that
 * use it.
 */
#include "JpegTestFiles.h"
#include "PeakMemory.h"
#include "PictureBombs.h"
#include "TestFiles.h"
#include "imaging/BmpWriter.h"
#include "imaging/LoadImageToBitmap.h"

#include <QTemporaryDir>
#include <QTest>

// Loading a picture file into a bitmap by its extension, with the target's state after each outcome.
class tst_LoadImageToBitmap : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_jpeg;
    QByteArray m_bmp;

    // A target that already holds a 3 x 2 picture, to see whether a load touched it.
    static Bitmap previous()
    {
        // Size and format are chosen to differ from those of the successful loads below, which end
        // in Device, Bits24 or Bits32, so 3 x 2 at Bits8 can only be the old picture.
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(qRgb(10, 200, 30));
        Bitmap bitmap;
        bitmap.Assign(image, PixelFormat::Bits8);
        return bitmap;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_jpeg = JpegTestFiles::SyntheticJpeg(64, 48);
        QImage image(5, 4, QImage::Format_RGB32);
        // Three different channel values, so that swapped channels would show when a pixel is read
        // back.
        image.fill(qRgb(1, 2, 3));
        m_bmp = BmpWriter::Encode32(image);
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("untouched");
        const QByteArray jpeg = JpegTestFiles::SyntheticJpeg(64, 48);
        const QSize old(3, 2);
        QTest::newRow("jpeg") << "a.jpg" << jpeg << true << QSize(64, 48) << int(PixelFormat::Bits24) << false;
        QTest::newRow("JPEG upper case") << "b.JPEG" << jpeg << true << QSize(64, 48) << int(PixelFormat::Bits24)
                                         << false;
        // The name alone picks the reader: the same bytes that load as .jpg fail here, and nothing
        // falls back to the contents.
        QTest::newRow("jpeg named .bmp") << "c.bmp" << jpeg << false << old << int(PixelFormat::Bits8) << true;
        QTest::newRow("jpeg named .gif") << "d.gif" << jpeg << false << old << int(PixelFormat::Bits8) << true;
        // Ten bytes of scan data are enough for success at full size: running out of data is not
        // treated as a failure once the header is read.
        QTest::newRow("jpeg cut after its header") << "e.jpg" << jpeg.left(JpegTestFiles::ScanDataOffset(jpeg) + 10)
                                                   << true << QSize(64, 48) << int(PixelFormat::Bits24) << false;
        // The length 9 is the two marker bytes plus the seven letters.
        QTest::newRow("header garbage") << "f.jpg" << QByteArray("\xFF\xD8garbage", 9) << false << old
                                        << int(PixelFormat::Bits8) << true;
        QTest::newRow("bitmap named .jpg") << "g.jpg" << m_bmp << false << old << int(PixelFormat::Bits8) << true;
        QTest::newRow("bitmap") << "h.bmp" << m_bmp << true << QSize(5, 4) << int(PixelFormat::Bits32) << false;
        // An empty .bmp is a successful load of nothing: the old picture goes and the target
        // becomes 0 x 0.
        QTest::newRow("zero-length bitmap")
            << "i.bmp" << QByteArray() << true << QSize(0, 0) << int(PixelFormat::Device) << false;
        // Twenty bytes end inside the headers, since the file header alone takes 14.
        QTest::newRow("damaged bitmap") << "j.bmp" << m_bmp.left(20) << false << old << int(PixelFormat::Bits8) << true;
    }
    void outcomes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, result);
        QFETCH(QSize, size);
        QFETCH(int, format);
        QFETCH(bool, untouched);
        const QString path = writeTestFileIn(m_dir, name, content);
        Bitmap target = previous();
        // QImage shares its pixels until one side is written, so this copy keeps the old picture
        // even if the load draws into the target.
        const QImage before = target.Image();
        QCOMPARE(LoadImageToBitmap(path, target), result);
        QCOMPARE(QSize(target.Width(), target.Height()), size);
        QCOMPARE(int(target.Format()), format);
        // Rows that replace the picture are checked by size and format only.
        if (untouched)
            QCOMPARE(target.Image(), before);
    }

    void missingFileLeavesTheTarget()
    {
        Bitmap target = previous();
        // One name for each reader, as both have to cope with a file that cannot be opened.
        QVERIFY(!LoadImageToBitmap(m_dir.filePath(QStringLiteral("missing.jpg")), target));
        QVERIFY(!LoadImageToBitmap(m_dir.filePath(QStringLiteral("missing.bmp")), target));
        QCOMPARE(target.Width(), 3);
    }

    void secondLoadReplacesTheFirst()
    {
        Bitmap target;
        QVERIFY(LoadImageToBitmap(writeTestFileIn(m_dir, QStringLiteral("first.jpg"), m_jpeg), target));
        QVERIFY(LoadImageToBitmap(writeTestFileIn(m_dir, QStringLiteral("second.bmp"), m_bmp), target));
        QCOMPARE(target.Width(), 5);
        // The last pixel of the 5 x 4 picture, which is right only if the second load filled the
        // whole bitmap.
        QCOMPARE(target.Image().pixel(4, 3), qRgb(1, 2, 3));
    }

    void picturesAboveThePixelLimitAreRefused()
    {
        // The preview and the thumbnails hold whole pictures: above the decoder's limit a picture is treated as
        // unreadable, and the target keeps what it had.
        QByteArray huge = JpegTestFiles::SyntheticJpeg(64, 48);
        // 65500 x 65500 is about 4.29 billion pixels, some 16 GiB at four bytes each, claimed by a
        // file that was encoded at 64 x 48.
        QVERIFY(JpegTestFiles::SetFrameSize(huge, 65500, 65500));
        Bitmap target = previous();
        QVERIFY(!LoadImageToBitmap(writeTestFileIn(m_dir, QStringLiteral("huge.jpg"), huge), target));
        QCOMPARE(target.Width(), 3);
        QCOMPARE(target.Format(), PixelFormat::Bits8);
    }

    // Files claiming far more picture than they hold: unreadable, the target keeps what it had, and the claim costs
    // no memory.
    void bombsAreRefused_data() { PictureBombs::AddRows(); }
    void bombsAreRefused()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        const QString path = writeTestFileIn(m_dir, fileName, bytes);
        // Made after the file is written and before the load, so that the growth read at the end
        // spans the load.
        const PeakMemory peak;
        QVERIFY(peak.IsValid());
        Bitmap target = previous();
        QVERIFY(!LoadImageToBitmap(path, target));
        QCOMPARE(target.Width(), 3);
        QCOMPARE(target.Height(), 2);
        QCOMPARE(target.Format(), PixelFormat::Bits8);
        QCOMPARE(target.Image().pixel(1, 1), qRgb(10, 200, 30));
        QCOMPARE_LT(peak.GrowthMiB(), 16);
    }

    void damagedDataResizesTheTarget()
    {
        // A progressive file whose scan cannot be decoded: the header was read, the data fails.
        QByteArray broken = JpegTestFiles::SyntheticJpeg(40, 30, {90, JpegTestFiles::Sampling::S420, true});
        // The start-of-scan marker. It cannot be at offset 0, where a JPEG has its start-of-image
        // marker.
        const qsizetype sos = broken.indexOf("\xFF\xDA");
        QVERIFY(sos > 0);
        // Spectral selection start beyond 63 is impossible.
        const int length = (uchar(broken[sos + 2]) << 8) | uchar(broken[sos + 3]);
        // The length counts its own two bytes, so the segment ends at sos + 2 + length, and its
        // last three bytes are spectral start, spectral end and approximation. With three
        // components the length is 12, which puts the start at sos + 11.
        broken[sos + 2 + length - 3] = char(70);
        Bitmap target = previous();
        QVERIFY(!LoadImageToBitmap(writeTestFileIn(m_dir, QStringLiteral("broken.jpg"), broken), target));
        // The target already has the new size and format although the load returned false, so a
        // caller must not go on showing it as the old picture.
        QCOMPARE(QSize(target.Width(), target.Height()), QSize(40, 30));
        QCOMPARE(target.Format(), PixelFormat::Bits24);
    }
};

QTEST_MAIN(tst_LoadImageToBitmap)
#include "tst_LoadImageToBitmap.moc"
