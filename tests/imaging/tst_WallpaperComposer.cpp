#include "BmpTestFiles.h"
#include "JpegTestFiles.h"
#include "PeakMemory.h"
#include "PictureBombs.h"
#include "PixelBlock.h"
#include "TestFiles.h"
#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"
#include "imaging/JpegDecoder.h"
#include "imaging/NearestStretch.h"
#include "imaging/WallpaperComposer.h"

#include <QFileInfo>
#include <QTest>

// The composed wallpaper: fit, placement, black bars, sampled decoding and the canvas kept across rotations.
class tst_WallpaperComposer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString writeFile(const QString& name, const QByteArray& bytes) { return writeTestFileIn(m_dir, name, bytes); }
    QString brightJpeg(int width, int height)
    {
        return writeFile(QStringLiteral("bright-%1x%2.jpg").arg(width).arg(height),
                         JpegTestFiles::BrightJpeg(width, height));
    }

    QString failingJpeg() { return writeFile(QStringLiteral("badscan.jpg"), JpegTestFiles::FailingScanJpeg()); }

    // What the composer must give: the whole picture stretched into its place on a black screen.
    static QImage stretchedOnBlack(const QImage& picture, QSize screen)
    {
        QImage expected(screen, QImage::Format_RGB32);
        expected.fill(Qt::black);
        NearestStretch::Draw(expected, WallpaperComposer::PlacedRect(picture.size(), screen), picture);
        return expected;
    }

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("expected"); // left, top, right, bottom as in the worked figures
        const QSize xga(1024, 768);
        const QSize hd(1920, 1080);
        auto edges = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); };
        QTest::newRow("1920x1080 on 1024x768") << QSize(1920, 1080) << xga << edges(0, 96, 1024, 672);
        QTest::newRow("600x800 on 1024x768") << QSize(600, 800) << xga << edges(224, 0, 800, 768);
        QTest::newRow("500x500 on 1024x768") << QSize(500, 500) << xga << edges(128, 0, 896, 768);
        QTest::newRow("1280x1024 on 1024x768") << QSize(1280, 1024) << xga << edges(32, 0, 992, 768);
        QTest::newRow("2048x1536 on 1024x768") << QSize(2048, 1536) << xga << edges(0, 0, 1024, 768);
        QTest::newRow("4000x3000 on 1024x768") << QSize(4000, 3000) << xga << edges(0, 0, 1023, 767);
        QTest::newRow("1x1 on 1024x768") << QSize(1, 1) << xga << edges(128, 0, 896, 768);
        QTest::newRow("5x3 on 1024x768") << QSize(5, 3) << xga << edges(0, 77, 1024, 691);
        QTest::newRow("800x600 on 1920x1080") << QSize(800, 600) << hd << edges(240, 0, 1679, 1079);
        QTest::newRow("3000x2000 on 1920x1080") << QSize(3000, 2000) << hd << edges(150, 0, 1769, 1079);
        QTest::newRow("1080x1920 on 1920x1080") << QSize(1080, 1920) << hd << edges(656, 0, 1263, 1080);
    }
    void placement()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, screen);
        QFETCH(QRect, expected);
        QCOMPARE(WallpaperComposer::PlacedRect(picture, screen), expected);

        // The composed pixels: black exactly outside the rectangle, the picture everywhere inside it.
        const QImage wallpaper = WallpaperComposer::Compose(brightJpeg(picture.width(), picture.height()), screen);
        QCOMPARE(wallpaper.size(), screen);
        for (int y = 0; y < screen.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(wallpaper.constScanLine(y));
            for (int x = 0; x < screen.width(); ++x) {
                const bool inside = expected.contains(x, y);
                const bool black = (row[x] & 0xFFFFFF) == 0;
                if (inside == black)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(row[x], 8, 16)));
            }
        }
    }

    // JPEG pictures are sampled straight into the canvas, to exactly the full decode stretched. A progressive one
    // is rewritten as a sequential one first, unless its coefficients are incomplete (then libjpeg smooths its
    // blocks and the file is decoded as it is): the pixels are those of the full decode either way.
    void sampledDecodeEqualsFullDecode_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("sampling");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<QString>("cut");
        const int s420 = int(JpegTestFiles::Sampling::S420);
        QTest::newRow("larger, 4:2:0") << QSize(1501, 977) << s420 << false << QString();
        QTest::newRow("smaller, 4:2:2") << QSize(333, 250) << int(JpegTestFiles::Sampling::S422) << false << QString();
        QTest::newRow("portrait, progressive") << QSize(480, 900) << s420 << true << QString();
        QTest::newRow("progressive, cut in its first scans (smoothed)")
            << QSize(1501, 977) << s420 << true << QStringLiteral("first");
        QTest::newRow("progressive, cut in its last scan")
            << QSize(1501, 977) << s420 << true << QStringLiteral("last");
    }
    void sampledDecodeEqualsFullDecode()
    {
        QFETCH(QSize, picture);
        QFETCH(int, sampling);
        QFETCH(bool, progressive);
        QFETCH(QString, cut);
        JpegTestFiles::Options options;
        options.sampling = JpegTestFiles::Sampling(sampling);
        options.progressive = progressive;
        QByteArray data = JpegTestFiles::SyntheticJpeg(picture.width(), picture.height(), options);
        if (cut == QLatin1String("first"))
            data = JpegTestFiles::CutInSecondScan(data, 600);
        else if (cut == QLatin1String("last"))
            data = JpegTestFiles::CutInLastScan(data);
        const QString path = writeFile(QStringLiteral("photo.jpg"), data);
        const QSize screen(1024, 768);
        QImage full;
        QCOMPARE(JpegDecoder::DecodeFull(path, &full), JpegDecoder::Status::Ok);
        QCOMPARE(WallpaperComposer::Compose(path, screen), stretchedOnBlack(full, screen));
    }

    void bitmapsAreStretchedToo()
    {
        QImage picture(4, 2, QImage::Format_RGB32);
        for (int x = 0; x < 4; ++x) {
            picture.setPixel(x, 0, qRgb(255, x * 60, 0));
            picture.setPixel(x, 1, qRgb(0, x * 60, 255));
        }
        const QString path = writeFile(QStringLiteral("small.BMP"), BmpWriter::Encode32(picture));
        const QSize screen(40, 40);
        QImage expected(screen, QImage::Format_RGB32);
        expected.fill(Qt::black);
        NearestStretch::Draw(expected, QRect(0, 10, 40, 20), picture);
        QCOMPARE(WallpaperComposer::Compose(path, screen), expected);
    }

    // Bitmaps are sampled straight into the canvas, to exactly the whole decode stretched, whatever their layout.
    void bitmapSamplingEqualsWholeDecode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("screen");
        using P = BmpTestFiles::Patterned;
        QTest::newRow("24-bit bottom-up, reduced") << int(P::BottomUp24) << QSize(1501, 977) << QSize(1024, 768);
        QTest::newRow("24-bit bottom-up, enlarged") << int(P::BottomUp24) << QSize(37, 23) << QSize(320, 240);
        QTest::newRow("8-bit top-down, portrait") << int(P::TopDown8) << QSize(480, 900) << QSize(640, 480);
        QTest::newRow("RLE8, reduced") << int(P::Rle8) << QSize(901, 601) << QSize(400, 300);
        QTest::newRow("RLE8, enlarged") << int(P::Rle8) << QSize(50, 70) << QSize(300, 200);
    }
    void bitmapSamplingEqualsWholeDecode()
    {
        QFETCH(int, kind);
        QFETCH(QSize, picture);
        QFETCH(QSize, screen);
        const QString path =
            writeFile(QStringLiteral("patterned.bmp"),
                      BmpTestFiles::PatternedFile(BmpTestFiles::Patterned(kind), picture.width(), picture.height()));
        Bitmap whole;
        QVERIFY(BmpReader::LoadFromFile(path, whole));
        QCOMPARE(WallpaperComposer::Compose(path, screen), stretchedOnBlack(whole.Image(), screen));
    }

    // Several screen sizes at once (the monitors' sizes): each canvas is what composing its size alone gives, a
    // reused canvas keeps its memory, and one size that cannot be composed fails the whole.
    void severalSizesAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<QSize>>("screens");
        const QList<QSize> monitors{QSize(320, 180), QSize(180, 320), QSize(427, 240), QSize(100, 100)};
        QTest::newRow("JPEG 4:2:0") << QStringLiteral("jpeg") << monitors;
        QTest::newRow("progressive JPEG") << QStringLiteral("progressive") << monitors;
        QTest::newRow("JPEG, a size larger than the picture")
            << QStringLiteral("jpeg") << QList<QSize>{QSize(64, 48), QSize(2000, 600)};
        QTest::newRow("JPEG, one size") << QStringLiteral("jpeg") << QList<QSize>{QSize(300, 200)};
        QTest::newRow("bitmap") << QStringLiteral("bitmap") << monitors;
    }
    void severalSizesAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QList<QSize>, screens);
        QString path;
        if (kind == QLatin1String("bitmap")) {
            path = writeFile(QStringLiteral("several.bmp"),
                             BmpTestFiles::PatternedFile(BmpTestFiles::Patterned::BottomUp24, 901, 601));
        } else {
            JpegTestFiles::Options options;
            options.progressive = kind == QLatin1String("progressive");
            path = writeFile(QStringLiteral("several.jpg"), JpegTestFiles::SyntheticJpeg(901, 601, options));
        }
        QList<QImage> canvases(screens.size());
        canvases[0] = QImage(screens[0], QImage::Format_RGB32);
        canvases[0].fill(Qt::white);
        const uchar* kept = canvases[0].constBits();
        QList<QImage*> targets;
        for (QImage& canvas : canvases)
            targets.append(&canvas);
        QVERIFY(WallpaperComposer::ComposeEachInto(path, screens, targets));
        // A progressive picture lets the canvases go while its coefficients are held.
        if (kind != QLatin1String("progressive"))
            QCOMPARE(canvases[0].constBits(), kept);
        for (qsizetype i = 0; i < screens.size(); ++i)
            QCOMPARE(canvases[i], WallpaperComposer::Compose(path, screens[i]));

        QVERIFY(!WallpaperComposer::ComposeEachInto(path, screens + QList<QSize>{QSize(0, 10)},
                                                    targets + QList<QImage*>{&canvases[0]}));
        QVERIFY(!WallpaperComposer::ComposeEachInto(path, screens, targets.mid(1)));
        QVERIFY(!WallpaperComposer::ComposeEachInto(failingJpeg(), screens, targets));
    }

    void hugePicturesAreRefused()
    {
        // A header that claims 65 500 x 65 500 pixels over a few bytes of data: far more than the file holds, so
        // nothing is composed. The placement itself works at any size.
        QByteArray huge = JpegTestFiles::SyntheticJpeg(64, 48);
        QVERIFY(JpegTestFiles::SetFrameSize(huge, 65500, 65500));
        const QString path = writeFile(QStringLiteral("huge.jpg"), huge);
        QVERIFY(WallpaperComposer::Compose(path, QSize(320, 240)).isNull());
        QCOMPARE(WallpaperComposer::PlacedRect(QSize(65500, 65500), QSize(320, 240)), QRect(40, 0, 240, 240));
    }

    // Files claiming far more picture than they hold compose nothing, and cost no memory for the claim.
    void bombsComposeNothing_data() { PictureBombs::AddRows(); }
    void bombsComposeNothing()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        const QString path = writeFile(fileName, bytes);
        const PeakMemory peak;
        QVERIFY(peak.IsValid());
        QImage canvas(320, 240, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QVERIFY(!WallpaperComposer::ComposeInto(path, QSize(320, 240), canvas));
        QVERIFY(WallpaperComposer::Compose(path, QSize(320, 240)).isNull());
        QCOMPARE_LT(peak.GrowthMiB(), 16);
    }

    void unreadableFilesComposeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        const QByteArray jpeg = JpegTestFiles::SyntheticJpeg(16, 16);
        QTest::newRow("valid picture named .gif") << "photo.gif" << jpeg;
        QTest::newRow("no extension") << "photo" << jpeg;
        QTest::newRow("jpeg named .bmp") << "photo.bmp" << jpeg;
        QTest::newRow("garbage jpeg") << "bad.jpg" << QByteArray("not a picture");
        QTest::newRow("zero-length bitmap") << "empty.bmp" << QByteArray();
    }
    void unreadableFilesComposeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QVERIFY(WallpaperComposer::Compose(writeFile(name, content), QSize(64, 48)).isNull());
    }

    // Whatever the canvas held before, composing into it gives the pixels of a fresh compose.
    void canvasStartsOver_data()
    {
        QTest::addColumn<QImage>("canvas");
        QTest::addColumn<bool>("sameMemory");
        const QSize screen(160, 120);
        QImage garbage(screen, QImage::Format_RGB32);
        garbage.fill(qRgb(200, 10, 99));
        QTest::newRow("null") << QImage() << false;
        QTest::newRow("screen size, old pixels") << garbage << true;
        QTest::newRow("larger") << QImage(320, 240, QImage::Format_RGB32) << false;
        QTest::newRow("smaller") << QImage(80, 60, QImage::Format_RGB32) << false;
        QTest::newRow("other format") << garbage.convertToFormat(QImage::Format_ARGB32) << false;
    }
    void canvasStartsOver()
    {
        QFETCH(QImage, canvas);
        QFETCH(bool, sameMemory);
        const QSize screen(160, 120);
        const QString path = writeFile(QStringLiteral("wide.jpg"), JpegTestFiles::SyntheticJpeg(300, 120));
        const QImage fresh = WallpaperComposer::Compose(path, screen);
        QCOMPARE(fresh.size(), screen);
        // The table row keeps its own copy; the canvas alone must own its pixels to be drawn into.
        canvas = canvas.copy();
        const qint64 before = PixelBlock(canvas);
        QVERIFY(WallpaperComposer::ComposeInto(path, screen, canvas));
        QCOMPARE(canvas.format(), QImage::Format_RGB32);
        QCOMPARE(canvas, fresh);
        if (sameMemory)
            QCOMPARE(PixelBlock(canvas), before);
    }

    // One canvas through a run of rotations: larger and smaller pictures, bitmaps, a progressive picture (which
    // lets the canvas go), failures and a change of screen; each result equals a fresh compose, so nothing of an
    // earlier picture is left over.
    void canvasAcrossRotations()
    {
        QImage bmpPicture = JpegTestFiles::SyntheticPhoto(30, 90);
        const QString tallBmp = writeFile(QStringLiteral("tall.bmp"), BmpWriter::Encode32(bmpPicture));
        const QString failing = failingJpeg();
        QVERIFY(WallpaperComposer::Compose(failing, QSize(64, 48)).isNull());

        struct Step
        {
            QString path;
            QSize screen;
            bool ok;
            bool progressive; // lets the canvas go while its coefficients are held
        };
        const QSize screen(200, 150);
        const QString big = writeFile(QStringLiteral("big.jpg"), JpegTestFiles::SyntheticJpeg(800, 600));
        const QString small = writeFile(QStringLiteral("small.jpg"), JpegTestFiles::SyntheticJpeg(50, 20));
        const QString portrait = writeFile(QStringLiteral("portrait.jpg"), JpegTestFiles::SyntheticJpeg(90, 240));
        JpegTestFiles::Options progressive;
        progressive.progressive = true;
        const QString layered =
            writeFile(QStringLiteral("layered.jpg"), JpegTestFiles::SyntheticJpeg(640, 480, progressive));
        const std::vector<Step> steps{
            {big, screen, true, false},
            {small, screen, true, false},
            {portrait, screen, true, false},
            {failing, screen, false, true},
            {small, screen, true, false},
            {big, screen, true, false},
            {writeFile(QStringLiteral("bad.jpg"), QByteArray("not a picture")), screen, false, false},
            {tallBmp, screen, true, false},
            {layered, screen, true, true},
            {portrait, QSize(120, 200), true, false},
            {big, screen, true, false},
        };
        QImage canvas;
        qint64 block = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            const QByteArray where =
                QByteArray::number(qulonglong(i)) + ": " + QFileInfo(step.path).fileName().toUtf8();
            QVERIFY2(WallpaperComposer::ComposeInto(step.path, step.screen, canvas) == step.ok, where.constData());
            if (step.progressive)
                block = 0;
            if (!step.ok)
                continue;
            QVERIFY2(canvas == WallpaperComposer::Compose(step.path, step.screen), where.constData());
            // Same screen as the step before: the same pixel block is drawn into.
            if (i > 0 && step.screen == steps[i - 1].screen && block != 0)
                QVERIFY2(PixelBlock(canvas) == block, where.constData());
            block = PixelBlock(canvas);
        }
    }
};

QTEST_MAIN(tst_WallpaperComposer)
#include "tst_WallpaperComposer.moc"
