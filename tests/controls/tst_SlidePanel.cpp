// Mouse events go through the window, so that they reach the child under the pointer as real ones do.
#define QTEST_QPA_MOUSE_HANDLING

#include "BmpTestFiles.h"
#include "FifoTrap.h"
#include "JpegTestFiles.h"
#include "PaletteColours.h"
#include "PeakMemory.h"
#include "PictureBombs.h"
#include "PixelBlock.h"
#include "TestFiles.h"
#include "controls/SlidePanel.h"
#include "controls/SlidePicture.h"
#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"
#include "imaging/JpegDecoder.h"
#include "imaging/NearestStretch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The slide panel: layout, loading by extension, the fit and placement of the picture, the sampled decode,
// Change after every assignment, the pointer reports and the colour scheme.
class tst_SlidePanel : public QObject
{
    Q_OBJECT

private:
    // One folder serves all tests and is removed with the object. Data rows of a test reuse the
    // same file name, so each row writes its own file before it loads it.
    QTemporaryDir m_dir;

    // A small JPEG whose header claims the given size, padded to a size that can hold it: the fit needs only the
    // header.
    QString claimedJpeg(const QString& name, int width, int height)
    {
        QByteArray data = JpegTestFiles::SyntheticJpeg(16, 16);
        // An empty path tells the caller that the claim could not be written. A panel given an
        // empty path empties itself, so the frame and size checks of the calling test then fail.
        if (!JpegTestFiles::ClaimFrameSize(data, width, height))
            return QString();
        return writeTestFileIn(m_dir, name, data);
    }
    // The panel as the viewer holds it: no margin, no inset, no caption, on black.
    static void setUpAsViewer(SlidePanel& panel, int width, int height)
    {
        // With margin and bevel at zero and no caption the picture area is the whole panel, so
        // frame coordinates can be read directly against the width and height given here.
        panel.SetMarge(0);
        panel.SetTextVisible(false);
        panel.SetbevelOuterWidth(0);
        panel.SetColor(Qt::black);
        panel.resize(width, height);
    }
    // The panel visible (off screen), so that resizes reach its layout at once.
    static void showPanel(SlidePanel& panel)
    {
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        panel.show();
    }
    // The reference: the whole picture decoded, then stretched over the inner picture.
    static QImage fullDecodeStretched(const QString& path, const QSize& size)
    {
        // A failed decode returns a null image, which differs from a shown picture, so the
        // caller's comparison fails. The reference is RGB32 because QImage equality also compares
        // the format.
        QImage whole;
        if (JpegDecoder::DecodeFull(path, &whole) != JpegDecoder::Status::Ok)
            return QImage();
        QImage reference(size, QImage::Format_RGB32);
        NearestStretch::Draw(reference, reference.rect(), whole);
        return reference;
    }

private Q_SLOTS:
    // Qt Test runs this once before the other slots and skips them all if it fails, so the tests
    // can use the folder without checking it again.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void freshPanel()
    {
        SlidePanel panel;
        QCOMPARE(panel.size(), QSize(100, 100));
        QCOMPARE(panel.Marge(), quint8(2));
        QCOMPARE(panel.bevelOuterWidth(), quint8(1));
        QCOMPARE(panel.BevelWidth(), 1);
        QVERIFY(!panel.Selected());
        QVERIFY(panel.TextVisible());
        QCOMPARE(panel.Color(), PaletteColour(QPalette::Button));
        QVERIFY(panel.Filename().isEmpty());
        // 105 x 105 is what the panel reports while it holds no picture; the failure tests below
        // use the same pair to recognise an emptied panel.
        QCOMPARE(panel.ImageWidth(), 105);
        QCOMPARE(panel.ImageHeight(), 105);
        // The inset on each side is margin 2 plus bevel 1, so the area is 100 - 6 = 94 wide. The
        // caption is 17 high and ends at the lower inset, top 100 - 3 - 17 = 80; one more margin
        // above it leaves 100 - 6 - 17 - 2 = 75 for the picture.
        QCOMPARE(panel.PictureArea(), QRect(3, 3, 94, 75));
        const QLabel* caption = panel.CaptionLine();
        QCOMPARE(caption->geometry(), QRect(3, 80, 94, 17));
        QVERIFY(!caption->isHidden());
        QCOMPARE(caption->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(caption->text().isEmpty());
        // The frame starts as the whole picture area, the inner picture one pixel inside it, empty.
        QCOMPARE(panel.FrameRect(), QRect(3, 3, 94, 75));
        QCOMPARE(panel.InnerPicture()->geometry(), QRect(4, 4, 92, 73));
        QVERIFY(panel.ShownPicture().isNull());
    }

    void layout_data()
    {
        // The frame is centred between the panel's top edge and the caption's top, not inside the
        // picture area. With the caption shown that is (177 - 144) / 2 = 16, where centring in the
        // area would give 17.
        QTest::addColumn<int>("marge");
        QTest::addColumn<int>("bevel");
        QTest::addColumn<bool>("textVisible");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("captionTop");
        QTest::addColumn<QRect>("frame");
        // A 300 x 200 panel and a 2:1 picture twice as wide as the area: it fits at exactly half its size.
        QTest::newRow("caption shown") << 4 << 2 << true << QRect(6, 6, 288, 167) << 177 << QRect(6, 16, 288, 144);
        // A hidden caption gives its 17 pixels and the margin above it back to the area: 200 - 12
        // = 188. Its label keeps a place one margin below the area, 6 + 188 + 4 = 198, and the
        // frame is still centred against that line: (198 - 144) / 2 = 27.
        QTest::newRow("caption hidden") << 4 << 2 << false << QRect(6, 6, 288, 188) << 198 << QRect(6, 27, 288, 144);
        QTest::newRow("nothing around") << 0 << 0 << false << QRect(0, 0, 300, 200) << 200 << QRect(0, 25, 300, 150);
    }
    void layout()
    {
        QFETCH(int, marge);
        QFETCH(int, bevel);
        QFETCH(bool, textVisible);
        QFETCH(QRect, area);
        QFETCH(int, captionTop);
        QFETCH(QRect, frame);
        // For an area 288 wide the claimed picture is 576 x 288 and fits as 288 x 144, lower than
        // either area height, so the width decides the scale and only the top of the frame depends
        // on the caption.
        const QString path = claimedJpeg(QStringLiteral("layout.jpg"), area.width() * 2, area.width());
        SlidePanel panel;
        showPanel(panel);
        panel.SetMarge(quint8(marge));
        panel.SetbevelOuterWidth(quint8(bevel));
        panel.SetTextVisible(textVisible);
        panel.resize(300, 200);
        panel.SetFilename(path);
        QCOMPARE(panel.BevelWidth(), bevel);
        QCOMPARE(panel.PictureArea(), area);
        QCOMPARE(panel.CaptionLine()->geometry(), QRect(area.left(), captionTop, area.width(), 17));
        QCOMPARE(panel.CaptionLine()->isHidden(), !textVisible);
        QCOMPARE(panel.Filename(), path);
        QCOMPARE(panel.FrameRect(), frame);
        QCOMPARE(panel.InnerPicture()->geometry(), frame.adjusted(1, 1, -1, -1));
    }

    void fitOnTheViewersScreen_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("frame");
        // The width decides: 1024 * 1080 / 1920 = 576, and (768 - 576) / 2 = 96 pixels stay free
        // above.
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QRect(0, 96, 1024, 576);
        // The height decides: 768 * 600 / 800 = 576, and (1024 - 576) / 2 = 224 pixels stay free
        // on the left.
        QTest::newRow("600 x 800") << QSize(600, 800) << QRect(224, 0, 576, 768);
        QTest::newRow("500 x 500 enlarged") << QSize(500, 500) << QRect(128, 0, 768, 768);
        // Fitting by width would make the picture about 921 high, more than 768, so the height
        // decides instead: 768 * 1000 / 900 = 853 with the fraction dropped. The left edge is
        // (1024 - 853) / 2 = 85, again rounded down.
        QTest::newRow("1000 x 900 refitted by height") << QSize(1000, 900) << QRect(85, 0, 853, 768);
        // Exact arithmetic would give 1024 x 768, but the scale 0.256 has no exact binary form and
        // the expected frame is one pixel short each way. The next row scales by one half, which
        // is exact, and loses nothing. Keep both rows when touching the rounding of the fit.
        QTest::newRow("4000 x 3000 one pixel short") << QSize(4000, 3000) << QRect(0, 0, 1023, 767);
        QTest::newRow("2048 x 1536 exactly half") << QSize(2048, 1536) << QRect(0, 0, 1024, 768);
    }
    void fitOnTheViewersScreen()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, frame);
        const QString path = claimedJpeg(QStringLiteral("screen.jpg"), picture.width(), picture.height());
        SlidePanel panel;
        showPanel(panel);
        setUpAsViewer(panel, 1024, 768);
        panel.SetFilename(path);
        QCOMPARE(panel.PictureArea(), QRect(0, 0, 1024, 768));
        QCOMPARE(panel.Filename(), path);
        QCOMPARE(panel.ImageWidth(), picture.width());
        QCOMPARE(panel.ImageHeight(), picture.height());
        QCOMPARE(panel.FrameRect(), frame);
        const QRect inner = frame.adjusted(1, 1, -1, -1);
        QCOMPARE(panel.InnerPicture()->geometry(), inner);
        // Only the shown size is ever decoded.
        QCOMPARE(panel.ShownPicture().size(), inner.size());
    }

    void innerPictureOfAWidePicture()
    {
        const QString path = claimedJpeg(QStringLiteral("wide.jpg"), 1920, 1080);
        SlidePanel panel;
        showPanel(panel);
        setUpAsViewer(panel, 1024, 768);
        panel.SetFilename(path);
        QCOMPARE(panel.InnerPicture()->geometry(), QRect(1, 97, 1022, 574));
    }

    void resizeReloadsAndRefits()
    {
        const QString path = claimedJpeg(QStringLiteral("refit.jpg"), 2048, 1536);
        SlidePanel panel;
        showPanel(panel);
        setUpAsViewer(panel, 1024, 768);
        panel.SetFilename(path);
        // The spy is connected after the first load, so the counts below cover only the resize and
        // the margin call.
        QSignalSpy changes(&panel, &SlidePanel::Change);
        panel.resize(512, 384);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(panel.FrameRect(), QRect(0, 0, 512, 384));
        // The scale is now one quarter, giving a 512 x 384 frame and a picture two pixels smaller
        // each way. The old 1022 x 766 picture would fail here, so this shows that the file was
        // read again for the new size.
        QCOMPARE(panel.ShownPicture().size(), QSize(510, 382));

        // The file went away meanwhile: the next layout change empties the panel.
        QVERIFY(QFile::remove(path));
        // The margin is already 0, so this also shows that setting an unchanged value still runs
        // the layout and loads the file again. That reload fails, empties the panel and reports
        // one more Change.
        panel.SetMarge(0);
        QVERIFY(panel.Filename().isEmpty());
        QCOMPARE(panel.ImageWidth(), 105);
        QVERIFY(panel.ShownPicture().isNull());
        QCOMPARE(changes.count(), 2);
    }

    void failedLoads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("create");
        // The file is progressive so that it has more than one scan; damaging a later one leaves
        // the header and the first scan intact, and the failure comes only once decoding is under
        // way.
        QByteArray badScan = JpegTestFiles::SyntheticJpeg(120, 90, {90, JpegTestFiles::Sampling::S420, true});
        // A later scan of the progressive file with an impossible spectral band: the header reads, the data fails.
        const qsizetype second = badScan.indexOf(QByteArray("\xFF\xDA", 2), JpegTestFiles::ScanDataOffset(badScan));
        // A scan header is the marker (2 bytes), a length (2), the component count (1) and two
        // bytes per component, then the start and end of the spectral band. With one component the
        // start lies at second + 7, with three at second + 11. The cast keeps a count byte from
        // being read as negative.
        const qsizetype ss = second + 5 + 2 * static_cast<unsigned char>(badScan.at(second + 4));
        // The band now starts at 40 and ends at 2, an order no valid scan can have.
        badScan[ss] = char(40);
        badScan[ss + 1] = char(2);
        const QByteArray jpeg = JpegTestFiles::SyntheticJpeg(40, 30);
        QTest::newRow("missing file") << "missing.jpg" << QByteArray() << false;
        QTest::newRow("empty path") << "" << QByteArray() << false;
        // The bytes are a good JPEG, here and in the next row, so the refusal can only come from
        // the extension.
        QTest::newRow("unknown extension") << "photo.gif" << jpeg << true;
        QTest::newRow("metafile not offered") << "drawing.wmf" << jpeg << true;
        QTest::newRow("not a JPEG") << "text.jpg" << QByteArray("hello, not a picture") << true;
        QTest::newRow("JPEG data fails") << "badscan.jpg" << badScan << true;
        QTest::newRow("not a bitmap") << "text.bmp" << QByteArray("BMnothing more") << true;
        // The folder is made in the test itself, not written as a file, hence the false in the
        // last column.
        QTest::newRow("a folder") << "folder.jpg" << QByteArray() << false;
    }
    void failedLoads()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, create);
        QString path;
        if (name.isEmpty()) {
            path = QString();
        } else if (name == QLatin1String("folder.jpg")) {
            path = m_dir.filePath(name);
            QVERIFY(QDir(m_dir.path()).mkpath(name));
        } else
            path = create ? writeTestFileIn(m_dir, name, bytes) : m_dir.filePath(name);

        SlidePanel panel;
        showPanel(panel);
        // A good picture is loaded first, so the checks after the failing path show that the old
        // name, size, picture and caption are cleared and not just never set.
        panel.SetFilename(claimedJpeg(QStringLiteral("before.jpg"), 40, 30));
        QCOMPARE(panel.ImageWidth(), 40);
        QVERIFY(!panel.ShownPicture().isNull());
        QVERIFY(!panel.CaptionLine()->text().isEmpty());

        QSignalSpy changes(&panel, &SlidePanel::Change);
        panel.SetFilename(path);
        QVERIFY(panel.Filename().isEmpty());
        QCOMPARE(panel.ImageWidth(), 105);
        QCOMPARE(panel.ImageHeight(), 105);
        QVERIFY(panel.ShownPicture().isNull());
        QVERIFY(panel.CaptionLine()->text().isEmpty());
        // A failed load reports Change once, just as a successful one does, with the panel as the
        // argument.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<QObject*>(), &panel);
    }

    // Files claiming far more picture than they hold leave the panel empty, and cost no memory for the claim.
    void bombsShowNothing_data() { PictureBombs::AddRows(); }
    void bombsShowNothing()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        const QString path = writeTestFileIn(m_dir, fileName, bytes);
        SlidePanel panel;
        showPanel(panel);
        setUpAsViewer(panel, 1024, 768);
        // Measuring starts after the panel is built and shown, so that its own set-up does not
        // count towards the growth.
        const PeakMemory peak;
        QVERIFY(peak.IsValid());
        panel.SetFilename(path);
        QVERIFY(panel.Filename().isEmpty());
        QVERIFY(panel.ShownPicture().isNull());
        // A picture filling the 1024 x 768 panel at four bytes a pixel takes 3 MiB, so the limit
        // leaves room for ordinary work but not for a buffer of the claimed size.
        QCOMPARE_LT(peak.GrowthMiB(), 16);
    }

    void samePathTwiceLoadsTwice()
    {
        const QString path = m_dir.filePath(QStringLiteral("again.jpg"));
        QVERIFY(writeTestFile(path, JpegTestFiles::SyntheticJpeg(40, 30)));
        SlidePanel panel;
        showPanel(panel);
        QSignalSpy changes(&panel, &SlidePanel::Change);
        panel.SetFilename(path);
        QCOMPARE(panel.ImageWidth(), 40);
        // The file changes on disk; assigning the same path reads it again.
        QVERIFY(writeTestFile(path, JpegTestFiles::SyntheticJpeg(20, 50)));
        panel.SetFilename(path);
        // The two versions differ in both width and height, so a panel that kept the first picture
        // because the path is equal would fail here, and the Change count would stay at 1.
        QCOMPARE(panel.ImageWidth(), 20);
        QCOMPARE(panel.ImageHeight(), 50);
        QCOMPARE(panel.Filename(), path);
        QCOMPARE(changes.count(), 2);
    }

    void otherFormats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("natural");
        // The upper-case extension checks that the choice of reader ignores case.
        QTest::newRow("bitmap") << "picture.BMP" << QSize(37, 23);
        QTest::newRow("icon") << "picture.ico" << QSize(32, 32);
    }
    void otherFormats()
    {
        QFETCH(QString, name);
        QFETCH(QSize, natural);
        QImage image = JpegTestFiles::SyntheticPhoto(natural.width(), natural.height());
        const QString path = m_dir.filePath(name);
        if (name.endsWith(QLatin1String(".ico")))
            QVERIFY(image.save(path, "ico"));
        else
            QVERIFY(BmpWriter::SaveToFile(image, path));

        SlidePanel panel;
        showPanel(panel);
        setUpAsViewer(panel, 200, 150);
        panel.SetFilename(path);
        QCOMPARE(panel.Filename(), path);
        QCOMPARE(panel.ImageWidth(), natural.width());
        QCOMPARE(panel.ImageHeight(), natural.height());
        const QSize inner = panel.InnerPicture()->size();
        QCOMPARE(panel.ShownPicture().size(), inner);
        // A whole decode stretched by whole pixels, never smoothed.
        QImage reference(inner, QImage::Format_RGB32);
        // The reference is built from the image in memory, not from the saved file. Both formats
        // keep the pixels exactly, so a change made while saving, loading or stretching would show
        // up as a difference.
        NearestStretch::Draw(reference, reference.rect(), image.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(panel.ShownPicture(), reference);
    }

    void emptyBitmapLoadsWithoutSize()
    {
        const QString path = writeTestFileIn(m_dir, QStringLiteral("empty.bmp"), QByteArray());
        SlidePanel panel;
        QSignalSpy changes(&panel, &SlidePanel::Change);
        panel.SetFilename(path);
        // A zero-length bitmap is read as an empty picture: the name stays, the size is the holder's.
        QCOMPARE(panel.Filename(), path);
        // Only the size falls back to 105. This differs from a damaged bitmap, such as the one in
        // failedLoads, which also clears the file name.
        QCOMPARE(panel.ImageWidth(), 105);
        QVERIFY(panel.ShownPicture().isNull());
        QCOMPARE(changes.count(), 1);
    }

    void sampledEqualsFullDecode_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<int>("sampling");
        QTest::addColumn<bool>("progressive");
        using S = JpegTestFiles::Sampling;
        // These panels keep their default margin, bevel and caption: 301 x 217 leaves an area of
        // 295 x 192, and the 640 x 400 picture is reduced to about 295 x 184. Such uneven scales
        // make the choice of source pixels matter, which a scale of exactly one half would test
        // far less.
        QTest::newRow("reduced, 4:2:0") << QSize(640, 400) << QSize(301, 217) << int(S::S420) << false;
        QTest::newRow("reduced, 4:2:2 progressive") << QSize(500, 700) << QSize(240, 180) << int(S::S422) << true;
        QTest::newRow("enlarged, 4:4:4") << QSize(48, 36) << QSize(333, 250) << int(S::S444) << false;
        QTest::newRow("odd sizes, 4:4:0") << QSize(257, 129) << QSize(199, 311) << int(S::S440) << false;
    }
    void sampledEqualsFullDecode()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, panel);
        QFETCH(int, sampling);
        QFETCH(bool, progressive);
        JpegTestFiles::Options options;
        options.sampling = JpegTestFiles::Sampling(sampling);
        options.progressive = progressive;
        const QString path = m_dir.filePath(QStringLiteral("sampled.jpg"));
        QVERIFY(writeTestFile(path, JpegTestFiles::SyntheticJpeg(picture.width(), picture.height(), options)));

        SlidePanel diapo;
        showPanel(diapo);
        diapo.resize(panel);
        diapo.SetFilename(path);
        const QSize inner = diapo.InnerPicture()->size();
        // An empty inner picture has to fail here, otherwise the comparisons below could pass with
        // nothing shown.
        QVERIFY(!inner.isEmpty());
        const QImage shown = diapo.ShownPicture();
        QCOMPARE(shown.size(), inner);
        // The match has to be exact in each pixel, so any shortcut in the sampled decode must
        // still pick the same source pixels and upsample the colours in the same way as the whole
        // decode.
        QCOMPARE(shown, fullDecodeStretched(path, inner));

        // What the panel paints: the picture one pixel inside the frame, the panel's colour around it.
        const QImage painted = diapo.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect innerRect = diapo.InnerRect();
        QCOMPARE(painted.copy(innerRect), shown);
        const QRgb background = PaletteRgb(QPalette::Button);
        const QRect frame = diapo.FrameRect();
        // Both corners lie on the one-pixel border between frame and picture, where no frame line
        // is drawn. QRect::bottomRight() is the last pixel inside the rectangle, so it still
        // belongs to the border.
        QCOMPARE(painted.pixel(frame.topLeft()), background);
        QCOMPARE(painted.pixel(frame.bottomRight()), background);
    }

    // A bitmap is sampled straight at the shown size, to exactly its whole decode stretched.
    void bitmapSampledEqualsWholeDecode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("panel");
        using P = BmpTestFiles::Patterned;
        // The rows cover three ways of storing the lines: last line first, first line first, and
        // run-length coded, where a line has no fixed length and cannot be found by
        // multiplication.
        QTest::newRow("24-bit bottom-up, reduced") << int(P::BottomUp24) << QSize(640, 400) << QSize(301, 217);
        QTest::newRow("8-bit top-down, enlarged") << int(P::TopDown8) << QSize(48, 36) << QSize(333, 250);
        QTest::newRow("RLE8, odd sizes") << int(P::Rle8) << QSize(257, 129) << QSize(199, 311);
    }
    void bitmapSampledEqualsWholeDecode()
    {
        QFETCH(int, kind);
        QFETCH(QSize, picture);
        QFETCH(QSize, panel);
        const QString path = writeTestFileIn(
            m_dir, QStringLiteral("sampled.bmp"),
            BmpTestFiles::PatternedFile(BmpTestFiles::Patterned(kind), picture.width(), picture.height()));

        SlidePanel diapo;
        showPanel(diapo);
        diapo.resize(panel);
        diapo.SetFilename(path);
        QCOMPARE(diapo.Filename(), path);
        QCOMPARE(QSize(diapo.ImageWidth(), diapo.ImageHeight()), picture);
        const QSize inner = diapo.InnerPicture()->size();
        QVERIFY(!inner.isEmpty());
        Bitmap whole;
        // The reference is read by BmpReader from the same file. The test therefore proves that
        // the panel's picture agrees with the whole read, not that either matches the pattern the
        // file was made from.
        QVERIFY(BmpReader::LoadFromFile(path, whole));
        QImage reference(inner, QImage::Format_RGB32);
        NearestStretch::Draw(reference, reference.rect(), whole.Image());
        QCOMPARE(diapo.ShownPicture(), reference);
    }

    // A bitmap too narrow to show: nothing is shown, the file still counts with its size.
    void bitmapSmallerThanItsFrameBorder()
    {
        const QString path = writeTestFileIn(m_dir, QStringLiteral("needle.bmp"),
                                             BmpTestFiles::PatternedFile(BmpTestFiles::Patterned::Rle8, 1, 400));
        SlidePanel panel;
        panel.SetFilename(path);
        QCOMPARE(panel.Filename(), path);
        QCOMPARE(panel.ImageWidth(), 1);
        QCOMPARE(panel.ImageHeight(), 400);
        // The default area is 94 x 75, so the scale is 75 / 400 = 0.1875 and the width of one
        // pixel becomes 0. There is no room left for a picture inside the border.
        QVERIFY(panel.ShownPicture().isNull());
    }

    // Stepping through pictures, as the viewer does: a picture of the same shown size is drawn into the previous
    // one's buffer, and every step shows exactly what a panel that never showed anything would.
    void steppingReusesThePicture()
    {
        const QString wide = m_dir.filePath(QStringLiteral("step-wide.jpg"));
        const QString wideToo = m_dir.filePath(QStringLiteral("step-wide-too.jpg"));
        const QString tall = m_dir.filePath(QStringLiteral("step-tall.jpg"));
        const QString tiny = m_dir.filePath(QStringLiteral("step-tiny.jpg"));
        // In a 320 x 240 panel this picture is halved to a 320 x 200 frame. The 320 x 200, 64 x 40
        // and 16 x 10 pictures below fit the same frame, so the buffer can pass between them.
        QVERIFY(writeTestFile(wide, JpegTestFiles::SyntheticJpeg(640, 400)));
        // Same proportions, so the same shown size, and other pixels.
        QVERIFY(writeTestFile(wideToo, JpegTestFiles::SyntheticJpeg(320, 200, {60})));
        QVERIFY(writeTestFile(tall, JpegTestFiles::SyntheticJpeg(300, 500)));
        QVERIFY(writeTestFile(tiny, JpegTestFiles::SyntheticJpeg(16, 10)));
        // Mirrored, so that left-over pixels of another picture could not pass for this one.
        const QImage bitmapPicture = JpegTestFiles::SyntheticPhoto(64, 40).mirrored(true, false);
        const QString bitmap = m_dir.filePath(QStringLiteral("step-wide.bmp"));
        QVERIFY(BmpWriter::SaveToFile(bitmapPicture, bitmap));
        // One pixel wide at a scale of 240 / 400 = 0.6 gives width 0, so this step loads a file
        // but shows nothing.
        const QString needle =
            writeTestFileIn(m_dir, QStringLiteral("step-needle.jpg"), JpegTestFiles::SyntheticJpeg(1, 400));

        // What a new panel of the same size shows for path.
        auto freshlyShown = [](const QString& path) {
            // The panel is destroyed on return, but the image shares ownership of its pixels and
            // stays valid.
            SlidePanel fresh;
            showPanel(fresh);
            setUpAsViewer(fresh, 320, 240);
            fresh.SetFilename(path);
            return fresh.ShownPicture();
        };
        SlidePanel panel;
        showPanel(panel);
        setUpAsViewer(panel, 320, 240);
        // The order matters. It puts pictures of equal shown size next to each other, within JPEG
        // and across JPEG and bitmap in both directions, changes the size through the tall
        // picture, and follows both a missing file and a picture with nothing to show by one that
        // must start from a new buffer.
        const QStringList steps{
            wide, wideToo, tall, wide, bitmap,  wideToo, m_dir.filePath(QStringLiteral("step-missing.jpg")),
            wide, needle,  tiny, wide, wideToo, bitmap,  tall};
        // A default QSize is (-1, -1) and matches no image, so the first step makes no claim about
        // the buffer.
        QSize previousSize;
        qint64 previousBlock = 0;
        for (int i = 0; i < steps.size(); ++i) {
            const QByteArray where = QByteArray::number(i) + ": " + QFileInfo(steps[i]).fileName().toUtf8();
            panel.SetFilename(steps[i]);
            const QImage expected = freshlyShown(steps[i]);
            // This copy shares the panel's buffer and must go at the end of each round. If it
            // lived until the next SetFilename, the panel could not draw into that memory and the
            // buffer check would fail.
            QImage shown = panel.ShownPicture();
            QVERIFY2(shown == expected, where.constData());
            // Nothing shown is left out because two null images have equal sizes but no buffer to
            // compare. After such a step the sizes differ, so the following picture may use new
            // memory.
            if (!shown.isNull() && shown.size() == previousSize)
                QVERIFY2(PixelBlock(shown) == previousBlock, where.constData());
            previousSize = shown.size();
            // The buffer is remembered as a number, not as an image, so that the test itself holds
            // no reference to it between steps.
            previousBlock = PixelBlock(shown);
        }
        // The wide picture itself: a whole decode stretched, the reference the fresh panels stand on.
        panel.SetFilename(wide);
        QCOMPARE(panel.ShownPicture(), fullDecodeStretched(wide, panel.InnerPicture()->size()));
    }

    // A copy of the shown picture taken before a step keeps its pixels: the next picture is never drawn into
    // memory someone else still holds.
    void heldPictureKeepsItsPixels()
    {
        const QString first = m_dir.filePath(QStringLiteral("held-first.jpg"));
        const QString second = m_dir.filePath(QStringLiteral("held-second.jpg"));
        QVERIFY(writeTestFile(first, JpegTestFiles::SyntheticJpeg(400, 300)));
        // The second picture has the same size as the first, which is the case where the panel
        // would reuse its buffer, and is mirrored both ways so that the pixels differ.
        QVERIFY(
            writeTestFile(second, JpegTestFiles::Encode(JpegTestFiles::SyntheticPhoto(400, 300).mirrored(true, true))));
        SlidePanel panel;
        showPanel(panel);
        setUpAsViewer(panel, 200, 150);
        panel.SetFilename(first);
        const QImage held = panel.ShownPicture();
        // copy() duplicates the pixels, while held only shares them with the panel. Comparing held
        // with another shared image would compare the memory with itself and could not fail.
        const QImage heldCopy = held.copy();
        panel.SetFilename(second);
        QCOMPARE(held, heldCopy);
        QCOMPARE(panel.ShownPicture(), fullDecodeStretched(second, panel.InnerPicture()->size()));
        // Shows that the two pictures really differ; without it the check on held would also pass
        // if both files looked alike.
        QVERIFY(panel.ShownPicture() != held);
    }

    void pictureSmallerThanItsFrameBorder()
    {
        // A 1 x 400 picture in a 100 x 100 panel fits as 0 pixels wide: nothing shows, the file still counts.
        const QString path = writeTestFileIn(m_dir, QStringLiteral("needle.jpg"), JpegTestFiles::SyntheticJpeg(1, 400));
        SlidePanel panel;
        panel.SetFilename(path);
        QCOMPARE(panel.Filename(), path);
        QCOMPARE(panel.ImageWidth(), 1);
        QCOMPARE(panel.ImageHeight(), 400);
        QVERIFY(panel.ShownPicture().isNull());
    }

    void captionShortensThePath()
    {
        const QString folder = m_dir.filePath(QStringLiteral("a rather long folder name/and another one"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/plage.jpg");
        QVERIFY(writeTestFile(path, JpegTestFiles::SyntheticJpeg(40, 30)));
        for (const bool visible : {true, false}) {
            SlidePanel panel;
            panel.SetTextVisible(visible);
            panel.resize(160, 120);
            // The panel is never shown here, and Qt holds back the resize event of a hidden
            // widget, so the layout is run by hand. Without it the caption would still have the
            // width of the 100-pixel panel when the path is shortened.
            panel.UpdateLayout();
            panel.SetFilename(path);
            const QLabel* caption = panel.CaptionLine();
            const QString text = caption->text();
            // Shortened by leading folders, whether or not the caption shows.
            QVERIFY2(text.endsWith(QStringLiteral("/plage.jpg")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("...")), qPrintable(text));
            // The caption is 160 - 6 = 154 wide, so the text may take at most 144 pixels.
            QVERIFY(caption->fontMetrics().horizontalAdvance(text) <= caption->width() - 10);
        }
    }

    void pointerReports()
    {
        const QString path = claimedJpeg(QStringLiteral("pointer.jpg"), 400, 300);
        SlidePanel panel;
        setUpAsViewer(panel, 200, 220);
        // Brings back the caption that setUpAsViewer hides, so that there is a line whose events
        // must not be reported.
        panel.SetTextVisible(true);
        panel.show();
        // This panel is shown for real, unlike in most tests here, because the mouse events are
        // delivered through its window, which has to be exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.SetFilename(path);
        // Area 200 x 203, frame 200 x 150 centred above the caption (top 203): (0, 26); picture at (1, 27).
        QCOMPARE(panel.InnerPicture()->geometry(), QRect(1, 27, 198, 148));
        QSignalSpy moves(&panel, &SlidePanel::mouseMoved);
        QSignalSpy clicks(&panel, &SlidePanel::clicked);

        QTest::mouseMove(&panel, QPoint(50, 20));
        QTest::mouseMove(&panel, QPoint(50, 30));
        QTest::mouseMove(&panel, QPoint(50, 210)); // the caption line: not reported
        QCOMPARE(moves.count(), 2);
        QCOMPARE(moves.at(0).at(0).value<QObject*>(), &panel);
        QCOMPARE(moves.at(0).at(1).toInt(), 50);
        QCOMPARE(moves.at(0).at(2).toInt(), 20);
        // Over the picture: the picture reports, with coordinates smaller by its left and top.
        QCOMPARE(moves.at(1).at(0).value<QObject*>(), panel.InnerPicture());
        // 50 - 1 = 49 across and 30 - 27 = 3 down. A receiver that needs panel coordinates has to
        // add the picture's position when the sender is the picture.
        QCOMPARE(moves.at(1).at(1).toInt(), 49);
        QCOMPARE(moves.at(1).at(2).toInt(), 3);

        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(100, 10));
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(100, 210)); // the caption line
        // The same spot as the second left click, which is reported, so only the button can make
        // the difference. Of the four clicks two count.
        QTest::mouseClick(&panel, Qt::RightButton, {}, QPoint(100, 10));
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(clicks.at(0).at(0).value<QObject*>(), panel.InnerPicture());
        QCOMPARE(clicks.at(1).at(0).value<QObject*>(), &panel);
    }

    void selectedColours()
    {
        SlidePanel panel;
        showPanel(panel);
        panel.SetSelected(true);
        QCOMPARE(panel.Color(), PaletteColour(QPalette::Highlight));
        QCOMPARE(panel.FontColor(), PaletteColour(QPalette::HighlightedText));
        QCOMPARE(panel.CaptionLine()->palette().color(QPalette::WindowText), PaletteColour(QPalette::HighlightedText));
        // The corner lies in the outer bevel, outside the picture area that starts at (3, 3). It
        // must have the plain panel colour, so the bevel takes up space but paints no line of its
        // own there.
        QCOMPARE(panel.grab().toImage().pixel(0, 0), PaletteRgb(QPalette::Highlight));
        // Deselecting must bring back the same colours a fresh panel has, for the caption text as
        // well as the background.
        panel.SetSelected(false);
        QCOMPARE(panel.Color(), PaletteColour(QPalette::Button));
        QCOMPARE(panel.FontColor(), PaletteColour(QPalette::WindowText));
        QCOMPARE(panel.CaptionLine()->palette().color(QPalette::WindowText), PaletteColour(QPalette::WindowText));
        QCOMPARE(panel.grab().toImage().pixel(0, 0), PaletteRgb(QPalette::Button));
    }

    void fontGoesToTheCaption()
    {
        SlidePanel panel;
        QFont font(QStringLiteral("Sans Serif"));
        font.setPixelSize(11);
        font.setBold(true);
        panel.SetFont(font);
        // The font is set and compared in pixels because pixelSize() returns -1 for a font whose
        // size was given in points.
        QCOMPARE(panel.CaptionLine()->font().pixelSize(), 11);
        QVERIFY(panel.Font().bold());
    }

    // A FIFO named like a picture is a missing file: never opened, the panel empty.
    void fifoIsNeverOpened_data()
    {
        // One row for each kind of picture that the tests load, so that the check is made for each
        // extension and not just for one.
        QTest::addColumn<QString>("name");
        QTest::addRow("JPEG") << "pipe.jpg";
        QTest::addRow("bitmap") << "pipe.bmp";
        QTest::addRow("icon") << "pipe.ico";
    }
    void fifoIsNeverOpened()
    {
        QFETCH(QString, name);
        // Opening a FIFO for reading normally blocks until someone writes to it, so a load that
        // opened this one could hang the program.
        FifoTrap trap(m_dir.filePath(name));
        QVERIFY(trap.IsMade());
        SlidePanel panel;
        showPanel(panel);
        panel.SetFilename(trap.Path());
        QVERIFY(panel.Filename().isEmpty());
        QVERIFY(panel.ShownPicture().isNull());
        // An empty panel alone would not tell a file that was never opened from one that was
        // opened and failed to read, so the trap is asked as well.
        QVERIFY2(!trap.WasOpened(), "the FIFO was opened");
    }
};

// Widgets need a QApplication, which this macro creates before it runs the slots. The moc output
// is included below it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(tst_SlidePanel)
#include "tst_SlidePanel.moc"
