/*
 * Hands MakeThumbnail a path and a bitmap sized to the 56-pixel box, then judges the outcome from
 * the bitmap alone. A picture that loads shrinks the bitmap to the fitted size and fills it with
 * nearest samples under a black outline one pixel wide; one that does not load leaves the box size
 * and gets the broken marker. The expected pixels come from two-coloured test pictures, or from a
 * whole decode stretched separately. The target has to be sized before the call, since a failure
 * draws only into pixels that are already there.
 */
#include "BmpTestFiles.h"
#include "FifoTrap.h"
#include "JpegTestFiles.h"
#include "PeakMemory.h"
#include "PictureBombs.h"
#include "TestFiles.h"
#include "ThumbnailPixels.h"
#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"
#include "imaging/MakeThumbnail.h"
#include "imaging/NearestStretch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ThumbnailPixels;

// Making a picture's thumbnail: its size, stretch and outline, and the broken marker for what does not load.
class tst_MakeThumbnail : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The qualified call is needed: inside the class this member hides the namespace function of
    // the same name, despite the using directive.
    QString WriteJpeg(const QString& name, int width, int height)
    {
        return ThumbnailPixels::WriteJpeg(m_dir, name, width, height);
    }
    QString WriteBmp(const QString& name, int width, int height)
    {
        return ThumbnailPixels::WriteBmp(m_dir, name, width, height);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The longer side becomes 56 and the other is scaled by the same factor and cut, not rounded:
    // 1000 x 333 gives 56 * 333 / 1000 = 18.6, so 18.
    void thumbnailSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("landscape 1024x768") << QSize(1024, 768) << QSize(56, 42);
        QTest::newRow("portrait 768x1024") << QSize(768, 1024) << QSize(42, 56);
        QTest::newRow("wide 4000x1000") << QSize(4000, 1000) << QSize(56, 14);
        QTest::newRow("tall 1000x4000") << QSize(1000, 4000) << QSize(14, 56);
        QTest::newRow("square 500x500") << QSize(500, 500) << QSize(56, 56);
        QTest::newRow("cut towards zero 1000x333") << QSize(1000, 333) << QSize(56, 18);
        QTest::newRow("cut towards zero 333x1000") << QSize(333, 1000) << QSize(18, 56);
        // Small pictures are enlarged to fill the box, not left at their own size.
        QTest::newRow("smaller than the box 10x5") << QSize(10, 5) << QSize(56, 28);
        // 56 * 1 / 100 is 0.56, cut to 0: a picture that has pixels can still get a thumbnail size
        // without any.
        QTest::newRow("thin strip 1x100") << QSize(1, 100) << QSize(0, 56);
        // There is no longer side to divide by here, so the result has to be an empty size.
        QTest::newRow("no pixels") << QSize(0, 0) << QSize(0, 0);
    }
    void thumbnailSize()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, expected);
        QCOMPARE(ThumbnailSize(picture, 56), expected);
    }

    // Size, stretch direction and outline of a thumbnail made from each kind of file.
    void makeThumbnail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<int>("tolerance");
        // Bitmaps are lossless and nearest sampling does not blend, so their colours must match
        // exactly; the JPEG rows allow for compression loss.
        QTest::newRow("bmp landscape") << "a.bmp" << QSize(120, 90) << QSize(56, 42) << 0;
        QTest::newRow("bmp portrait") << "b.bmp" << QSize(90, 120) << QSize(42, 56) << 0;
        QTest::newRow("jpeg large landscape") << "c.jpg" << QSize(1024, 768) << QSize(56, 42) << 12;
        QTest::newRow("jpeg small portrait, scaled up") << "d.JPEG" << QSize(16, 32) << QSize(28, 56) << 12;
    }
    void makeThumbnail()
    {
        QFETCH(QString, name);
        QFETCH(QSize, picture);
        QFETCH(QSize, expected);
        QFETCH(int, tolerance);
        // The comparison is case-sensitive and everything but .bmp is written as JPEG, which is
        // how d.JPEG gets the right contents.
        const QString path = name.endsWith(QLatin1String(".bmp")) ? WriteBmp(name, picture.width(), picture.height())
                                                                  : WriteJpeg(name, picture.width(), picture.height());
        QVERIFY(!path.isEmpty());

        Bitmap thumbnail;
        QVERIFY(thumbnail.SetSize(56, 56)); // as the list gives it
        MakeThumbnail(path, thumbnail, 56);
        QCOMPARE(QSize(thumbnail.Width(), thumbnail.Height()), expected);
        const QImage& image = thumbnail.Image();
        const int w = expected.width();
        const int h = expected.height();
        for (int x = 0; x < w; ++x) {
            // Black is expected as 0u, not 0xFF000000, so these checks rely on Rgb giving the
            // colour without its alpha.
            QCOMPARE(Rgb(image, x, 0), 0u);
            QCOMPARE(Rgb(image, x, h - 1), 0u);
        }
        for (int y = 0; y < h; ++y) {
            QCOMPARE(Rgb(image, 0, y), 0u);
            QCOMPARE(Rgb(image, w - 1, y), 0u);
        }
        // The picture inside the outline, its left half on the left.
        QVERIFY(Near(Rgb(image, w / 4, h / 2), ColourA, tolerance));
        // The mirror image of the point before: at 56 x 42 the two are (14, 21) and (41, 21), well
        // away from the seam in the middle.
        QVERIFY(Near(Rgb(image, w - 1 - w / 4, h / 2), ColourB, tolerance));
        // The innermost corners, (1, 1) and (54, 40) at 56 x 42, must already show the picture: a
        // thicker outline would fail here.
        QVERIFY(Near(Rgb(image, 1, 1), ColourA, tolerance));
        QVERIFY(Near(Rgb(image, w - 2, h - 2), ColourB, tolerance));
    }

    // A bitmap's thumbnail is sampled straight at its size: inside the outline, exactly the whole decode
    // stretched.
    void bitmapThumbnailEqualsWholeDecode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("expected");
        using P = BmpTestFiles::Patterned;
        // 56 * 800 / 1200 is 37.3, cut to 37. The portrait below gives 56 * 90 / 301 = 16.7, so
        // 16.
        QTest::newRow("24-bit bottom-up, large") << int(P::BottomUp24) << QSize(1200, 800) << QSize(56, 37);
        QTest::newRow("8-bit top-down, portrait") << int(P::TopDown8) << QSize(90, 301) << QSize(16, 56);
        QTest::newRow("RLE8, enlarged") << int(P::Rle8) << QSize(20, 11) << QSize(56, 30);
    }
    void bitmapThumbnailEqualsWholeDecode()
    {
        QFETCH(int, kind);
        QFETCH(QSize, picture);
        QFETCH(QSize, expected);
        const QString path = writeTestFileIn(
            m_dir, QStringLiteral("patterned.bmp"),
            BmpTestFiles::PatternedFile(BmpTestFiles::Patterned(kind), picture.width(), picture.height()));
        Bitmap thumbnail;
        QVERIFY(thumbnail.SetSize(56, 56));
        MakeThumbnail(path, thumbnail, 56);
        QCOMPARE(QSize(thumbnail.Width(), thumbnail.Height()), expected);

        Bitmap whole;
        QVERIFY(BmpReader::LoadFromFile(path, whole));
        // The image starts with undefined pixels; that is fine because the draw below covers its
        // whole rectangle.
        QImage reference(expected, QImage::Format_RGB32);
        NearestStretch::Draw(reference, reference.rect(), whole.Image());
        const QImage& image = thumbnail.Image();
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const bool outline = x == 0 || y == 0 || x == expected.width() - 1 || y == expected.height() - 1;
                // The outline replaces the border samples and does not push the picture inwards,
                // so an inner pixel keeps the sample of the same position in the full stretch.
                QCOMPARE(Rgb(image, x, y), outline ? 0u : Rgb(reference, x, y));
            }
    }

    void brokenFileIsMarked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Empty bytes mean that no file is written at all; the test then only builds the path.
        QTest::newRow("missing jpeg") << "missing.jpg" << QByteArray();
        QTest::newRow("jpeg that is not one") << "text.jpg" << QByteArray("not a picture at all");
        // Has the right two-byte signature, so it is the header after it that must be refused.
        QTest::newRow("bitmap that is not one") << "text.bmp" << QByteArray("BM but nothing else");
        // A valid JPEG under a name no reader takes: the extension decides here too.
        QTest::newRow("unsupported extension") << "picture.png" << JpegTestFiles::SyntheticJpeg(32, 32);
    }
    void brokenFileIsMarked()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = bytes.isEmpty() ? m_dir.filePath(name) : writeTestFileIn(m_dir, name, bytes);
        QVERIFY(!path.isEmpty());

        Bitmap thumbnail;
        QVERIFY(thumbnail.SetSize(56, 56));
        MakeThumbnail(path, thumbnail, 56);
        // The marker fills the box the caller gave; no fitted size is applied, as there is no
        // picture to fit.
        QCOMPARE(thumbnail.Width(), 56);
        QCOMPARE(thumbnail.Height(), 56);
        VerifyBrokenMarker(thumbnail.Image(), 0, 0, 56);

        // On a target without pixels the marker has nothing to draw on.
        Bitmap empty;
        // The call must not give the bitmap a size of its own on failure, so a caller that forgets
        // to size it gets no marker.
        MakeThumbnail(path, empty, 56);
        QVERIFY(empty.IsEmpty());
    }

    // Files claiming far more picture than they hold are marked broken, and the claim costs no memory.
    void bombsAreMarkedBroken_data() { PictureBombs::AddRows(); }
    void bombsAreMarkedBroken()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        const QString path = writeTestFileIn(m_dir, fileName, bytes);
        QVERIFY(!path.isEmpty());
        // Started once the file is on disk, so that the growth is that of making the thumbnail.
        const PeakMemory peak;
        QVERIFY(peak.IsValid());
        Bitmap thumbnail;
        QVERIFY(thumbnail.SetSize(56, 56));
        MakeThumbnail(path, thumbnail, 56);
        VerifyBrokenMarker(thumbnail.Image(), 0, 0, 56);
        // The thumbnail itself needs about 12 KiB at 32 bits per pixel, so a decode at the claimed
        // size would stand out.
        QCOMPARE_LT(peak.GrowthMiB(), 16);
    }

    // A FIFO named like a picture gets the broken marker without being opened: the thumbnail thread would
    // otherwise wait on it for ever.
    void fifoIsMarkedBrokenUnopened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("JPEG") << "pipe.jpg";
        QTest::addRow("bitmap") << "pipe.bmp";
    }
    void fifoIsMarkedBrokenUnopened()
    {
        QFETCH(QString, name);
        FifoTrap trap(m_dir.filePath(name));
        // Without the FIFO the path would name a missing file, which gets the same marker, and the
        // test would pass without testing anything.
        QVERIFY(trap.IsMade());
        Bitmap thumbnail;
        QVERIFY(thumbnail.SetSize(56, 56));
        MakeThumbnail(trap.Path(), thumbnail, 56);
        VerifyBrokenMarker(thumbnail.Image(), 0, 0, 56);
        // Asked last, after the call has returned. The marker alone is no proof, since a reader
        // that opened the FIFO and failed would lead to it as well.
        QVERIFY2(!trap.WasOpened(), "the FIFO was opened");
    }
};

QTEST_MAIN(tst_MakeThumbnail)
#include "tst_MakeThumbnail.moc"
