#include "BmpTestFiles.h"
#include "BytesRead.h"
#include "FifoTrap.h"
#include "JpegTestFiles.h"
#include "PaletteColours.h"
#include "PeakMemory.h"
#include "PictureBombs.h"
#include "TestFiles.h"
#include "controls/PreviewPanel.h"
#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"
#include "imaging/JpegDecoder.h"
#include "imaging/LoadImageToBitmap.h"
#include "imaging/NearestStretch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QtEndian>

namespace {

const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);
const QRgb Grey = qRgb(128, 128, 128);
// The four quadrants of the test picture.
const QRgb TopLeft = qRgb(255, 0, 0);
const QRgb TopRight = qRgb(0, 255, 0);
const QRgb BottomLeft = qRgb(0, 0, 255);
const QRgb BottomRight = qRgb(255, 255, 0);
// What the main window's pane holds of a 4:3 picture: the picture rectangle's pixels, not the picture's.
const QSize LandscapeHeld(147, 110);
// Well within a resize burst.
const qint64 SettleSoon = PreviewPanel::SettleMs / 4;

QString At(int x, int y)
{
    return QStringLiteral("pixel %1,%2").arg(x).arg(y);
}

// A picture split into four coloured quadrants, so that a stretched copy shows whether all of it was drawn.
QImage Quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixel(x, y, bottom ? (right ? BottomRight : BottomLeft) : (right ? TopRight : TopLeft));
        }
    return image;
}

void Append16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void Append32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// A 2 x 2 Windows bitmap of the given depth with black pixels: a palette for 1, 4 and 8 bits, the given masks
// (bit fields) when there are any.
QByteArray TinyBmp(int bits, QList<quint32> masks = {})
{
    const int paletteEntries = bits <= 8 ? 1 << bits : 0;
    const int maskBytes = masks.isEmpty() ? 0 : 12;
    const int stride = (2 * bits + 31) / 32 * 4;
    const int dataOffset = 14 + 40 + maskBytes + paletteEntries * 4;
    const int fileSize = dataOffset + stride * 2;
    QByteArray out("BM");
    Append32(out, quint32(fileSize));
    Append32(out, 0);
    Append32(out, quint32(dataOffset));
    Append32(out, 40);
    Append32(out, 2);
    Append32(out, 2);
    Append16(out, 1);
    Append16(out, quint16(bits));
    Append32(out, masks.isEmpty() ? 0 : 3);
    Append32(out, 0);
    Append32(out, 2835);
    Append32(out, 2835);
    Append32(out, 0);
    Append32(out, 0);
    for (quint32 mask : masks)
        Append32(out, mask);
    out.append(QByteArray(paletteEntries * 4, '\0'));
    out.append(QByteArray(stride * 2, '\0'));
    return out;
}

// The bounding box of the pixels of an image area that differ from the background.
QRect InkBox(const QImage& image, const QRect& area, QRgb background)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

bool HasColour(const QImage& image, const QRect& area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

// A progressive JPEG whose header reads but whose scan cannot be decoded (spectral selection beyond 63).
QByteArray DamagedJpeg(int width, int height)
{
    QByteArray data = JpegTestFiles::SyntheticJpeg(width, height, {90, JpegTestFiles::Sampling::S420, true});
    const qsizetype sos = data.indexOf("\xFF\xDA");
    if (sos < 0)
        return {};
    const int length = (uchar(data[sos + 2]) << 8) | uchar(data[sos + 3]);
    data[sos + 2 + length - 3] = char(70);
    return data;
}

// The whole picture of a file, decoded at full size.
QImage WholePicture(const QString& path)
{
    if (path.endsWith(QLatin1String(".bmp"))) {
        Bitmap bitmap;
        return BmpReader::LoadFromFile(path, bitmap) ? bitmap.Image() : QImage();
    }
    QImage image;
    return JpegDecoder::DecodeFull(path, &image) == JpegDecoder::Status::Ok ? image : QImage();
}

// Inside the picture's frame, each pixel is the pixel of the whole picture under its centre once the picture is
// stretched over the rectangle.
bool ShowsSampled(const QImage& image, const QRect& rect, const QImage& whole, QString* where)
{
    for (int y = rect.top() + 1; y < rect.bottom(); ++y)
        for (int x = rect.left() + 1; x < rect.right(); ++x) {
            const int sx = NearestStretch::SourceIndex(x - rect.left(), rect.width(), whole.width());
            const int sy = NearestStretch::SourceIndex(y - rect.top(), rect.height(), whole.height());
            if (image.pixel(x, y) != whole.pixel(sx, sy)) {
                *where = At(x, y);
                return false;
            }
        }
    return true;
}

// What a shown control put on the screen.
QImage Painted(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The thumbnail preview: loading by Filename, the read-only views, and the pixels of its paint.
class tst_PreviewPanel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_landscape;
    QString m_portrait;
    int m_textHeight = 0;
    QRgb m_face = 0;

    // The main window's pane size.
    static void paneSize(PreviewPanel& v) { v.resize(195, 168); }

    // The picture rectangle (right and bottom exclusive, given as left, top, right, bottom): the picture's
    // frame, the picture itself inside it and the background just outside it.
    void verifyPicture(const QImage& image, int left, int top, int right, int bottom, QRgb background)
    {
        for (int x = left; x < right; ++x) {
            QVERIFY2(image.pixel(x, top) == (x < right - 1 ? Grey : White), qPrintable(At(x, top)));
            QVERIFY2(image.pixel(x, bottom - 1) == White, qPrintable(At(x, bottom - 1)));
            QVERIFY2(image.pixel(x, top - 1) == background, qPrintable(At(x, top - 1)));
            QVERIFY2(image.pixel(x, bottom) == background, qPrintable(At(x, bottom)));
        }
        for (int y = top; y < bottom; ++y) {
            QVERIFY2(image.pixel(left, y) == (y < bottom - 1 ? Grey : White), qPrintable(At(left, y)));
            QVERIFY2(image.pixel(right - 1, y) == White, qPrintable(At(right - 1, y)));
            QVERIFY2(image.pixel(left - 1, y) == background, qPrintable(At(left - 1, y)));
            QVERIFY2(image.pixel(right, y) == background, qPrintable(At(right, y)));
        }
        // The whole picture is stretched in: each corner inside the frame shows its own quadrant.
        QCOMPARE(image.pixel(left + 1, top + 1), TopLeft);
        QCOMPARE(image.pixel(right - 2, top + 1), TopRight);
        QCOMPARE(image.pixel(left + 1, bottom - 2), BottomLeft);
        QCOMPARE(image.pixel(right - 2, bottom - 2), BottomRight);
    }

    static void verifyOuterFrame(const QImage& image)
    {
        const int w = image.width();
        const int h = image.height();
        for (int x = 0; x < w; ++x) {
            QVERIFY2(image.pixel(x, 0) == (x < w - 1 ? Black : White), qPrintable(At(x, 0)));
            QVERIFY2(image.pixel(x, h - 1) == White, qPrintable(At(x, h - 1)));
        }
        for (int y = 0; y < h; ++y) {
            QVERIFY2(image.pixel(0, y) == (y < h - 1 ? Black : White), qPrintable(At(0, y)));
            QVERIFY2(image.pixel(w - 1, y) == White, qPrintable(At(w - 1, y)));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A fixed caption font whose text is 13 pixels high, as in the main window's pane.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        QApplication::setFont(font);
        QFont plain = font;
        plain.setStyleStrategy(QFont::NoAntialias);
        m_textHeight = QFontMetrics(plain).height();
        QCOMPARE(m_textHeight, 13);
        m_face = PaletteRgb(QPalette::Button);
        m_landscape = m_dir.filePath(QStringLiteral("landscape.bmp"));
        m_portrait = m_dir.filePath(QStringLiteral("portrait.bmp"));
        QVERIFY(BmpWriter::SaveToFile(Quadrants(1024, 768), m_landscape));
        QVERIFY(BmpWriter::SaveToFile(Quadrants(768, 1024), m_portrait));
    }

    void construction()
    {
        PreviewPanel v;
        QCOMPARE(v.size(), QSize(100, 100));
        QCOMPARE(v.Marge(), 2);
        QVERIFY(!v.Selected());
        QVERIFY(v.TextVisible());
        QCOMPARE(v.Color(), PaletteColour(QPalette::Button));
        QVERIFY(v.Filename().isEmpty());
        QVERIFY(v.PixelFormat().isEmpty());
        QCOMPARE(v.ImageWidth(), 0);
        QCOMPARE(v.ImageHeight(), 0);
        QVERIFY(v.testAttribute(Qt::WA_OpaquePaintEvent));
    }

    // The worked layout of the main window's pane, in both orientations, with the caption underneath.
    void workedLayout_data()
    {
        QTest::addColumn<bool>("portrait");
        // The picture rectangle's corners, right and bottom exclusive.
        QTest::addColumn<QRect>("picture");
        QTest::newRow("1024 x 768") << false << QRect(QPoint(24, 20), QPoint(171, 130));
        QTest::newRow("768 x 1024") << true << QRect(QPoint(42, 2), QPoint(152, 149));
    }
    void workedLayout()
    {
        QFETCH(bool, portrait);
        QFETCH(QRect, picture);
        const QString path = portrait ? m_portrait : m_landscape;
        PreviewPanel v;
        paneSize(v);
        QSignalSpy changes(&v, &PreviewPanel::Change);
        v.SetFilename(path);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(v.Filename(), path);
        QCOMPARE(v.ImageWidth(), portrait ? 768 : 1024);
        QCOMPARE(v.ImageHeight(), portrait ? 1024 : 768);
        QCOMPARE(v.PixelFormat(), QStringLiteral("4G"));

        const QImage image = v.Render();
        QCOMPARE(image.size(), QSize(195, 168));
        verifyOuterFrame(image);
        verifyPicture(image, picture.left(), picture.top(), picture.right(), picture.bottom(), m_face);
        // The caption: its cell starts at y = 151 (168 - 13 - 2 * 2), centred, and is drawn in the window text
        // colour; nothing but background lies between the picture and the caption.
        const QRect belowPicture(1, picture.bottom(), 193, 151 - picture.bottom());
        QVERIFY(InkBox(image, belowPicture, m_face).isNull());
        const QRect ink = InkBox(image, QRect(1, 151, 193, 16), m_face);
        QVERIFY(!ink.isNull());
        QVERIFY(ink.top() >= 151);
        QVERIFY(ink.bottom() < 151 + m_textHeight);
        QVERIFY(HasColour(image, ink, PaletteRgb(QPalette::WindowText)));
        QVERIFY(qAbs((ink.left() - 1) - (193 - ink.right() - 1)) <= 4);
    }

    void textHiddenUsesTheFullHeight_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QRect>("picture");
        // The square's side is 168 - 4 = 164.
        QTest::newRow("1024 x 768") << false << QRect(QPoint(15, 22), QPoint(179, 145));
        QTest::newRow("768 x 1024") << true << QRect(QPoint(36, 2), QPoint(159, 166));
    }
    void textHiddenUsesTheFullHeight()
    {
        QFETCH(bool, portrait);
        QFETCH(QRect, picture);
        PreviewPanel v;
        paneSize(v);
        v.SetTextVisible(false);
        v.SetFilename(portrait ? m_portrait : m_landscape);
        const QImage image = v.Render();
        verifyOuterFrame(image);
        verifyPicture(image, picture.left(), picture.top(), picture.right(), picture.bottom(), m_face);
        // No caption anywhere below the picture.
        const int bottom = picture.bottom();
        QVERIFY(InkBox(image, QRect(1, bottom, 193, 167 - bottom), m_face).isNull());
    }

    void selectedUsesTheHighlightColours()
    {
        PreviewPanel v;
        paneSize(v);
        v.SetSelected(true);
        QVERIFY(v.Selected());
        v.SetFilename(m_landscape);
        const QImage image = v.Render();
        const QRgb highlight = PaletteRgb(QPalette::Highlight);
        QVERIFY(highlight != m_face);
        QCOMPARE(image.pixel(5, 5), highlight);
        verifyOuterFrame(image);
        verifyPicture(image, 24, 20, 171, 130, highlight);
        const QRect ink = InkBox(image, QRect(1, 151, 193, 16), highlight);
        QVERIFY(!ink.isNull());
        QVERIFY(HasColour(image, ink, PaletteRgb(QPalette::HighlightedText)));
    }

    void colourAndMarginAreUsed()
    {
        PreviewPanel v;
        paneSize(v);
        v.SetColor(Qt::red);
        v.SetMarge(0);
        QCOMPARE(v.Marge(), 0);
        v.SetFilename(m_landscape);
        const QImage image = v.Render();
        QCOMPARE(image.pixel(5, 5), qRgb(255, 0, 0));
        // C = 13, D = 168 - 13 = 155, PH = 116, Top = (155 - 116) / 2 = 19, Left = (195 - 155) / 2 = 20.
        QCOMPARE(image.pixel(20, 19), Grey);
        QCOMPARE(image.pixel(174, 134), White);
        QCOMPARE(image.pixel(19, 19), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(20, 135), qRgb(255, 0, 0));
    }

    void widgetFontHasNoEffect()
    {
        PreviewPanel plain;
        PreviewPanel big;
        paneSize(plain);
        paneSize(big);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(30);
        big.setFont(font);
        plain.SetFilename(m_landscape);
        big.SetFilename(m_landscape);
        QCOMPARE(big.Render(), plain.Render());
    }

    void missingFileBeforeAnyPicture()
    {
        PreviewPanel v;
        paneSize(v);
        QSignalSpy changes(&v, &PreviewPanel::Change);
        v.SetFilename(m_dir.filePath(QStringLiteral("missing.jpg")));
        QCOMPARE(changes.count(), 1);
        QVERIFY(v.Filename().isEmpty());
        QCOMPARE(v.ImageWidth(), 0);
        QCOMPARE(v.ImageHeight(), 0);
        QCOMPARE(v.PixelFormat(), QStringLiteral("?"));
        const QImage image = v.Render();
        verifyOuterFrame(image);
        // Background only: no picture, and the empty caption draws nothing.
        QVERIFY(InkBox(image, QRect(1, 1, 193, 166), m_face).isNull());
    }

    void missingFileKeepsThePicture()
    {
        PreviewPanel v;
        paneSize(v);
        QSignalSpy changes(&v, &PreviewPanel::Change);
        v.SetFilename(m_landscape);
        QCOMPARE(changes.count(), 1);
        v.SetFilename(m_dir.filePath(QStringLiteral("missing.bmp")));
        QCOMPARE(changes.count(), 2);
        QVERIFY(v.Filename().isEmpty());
        QCOMPARE(v.ImageWidth(), 1024);
        QCOMPARE(v.ImageHeight(), 768);
        QCOMPARE(v.PixelFormat(), QStringLiteral("4G"));
        const QImage image = v.Render();
        verifyPicture(image, 24, 20, 171, 130, m_face);
        QVERIFY(InkBox(image, QRect(1, 131, 193, 36), m_face).isNull());
    }

    // Files claiming far more picture than they hold: the preview shows nothing of them, shown or hidden, and the
    // claim costs no memory.
    void bombsLoadNothing_data() { PictureBombs::AddRows(); }
    void bombsLoadNothing()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        const QString path = writeTestFileIn(m_dir, fileName, bytes);
        const PeakMemory peak;
        QVERIFY(peak.IsValid());
        PreviewPanel shown;
        paneSize(shown);
        shown.setAttribute(Qt::WA_DontShowOnScreen);
        shown.show();
        shown.SetFilename(path);
        QVERIFY(shown.Filename().isEmpty());
        QVERIFY(shown.HeldPicture().isNull());
        PreviewPanel hidden;
        paneSize(hidden);
        hidden.SetReleaseWhileHidden(true);
        hidden.SetFilename(path);
        QVERIFY(hidden.Filename().isEmpty());
        QCOMPARE_LT(peak.GrowthMiB(), 16);
    }

    void sameNameIsLoadedAgain()
    {
        const QString path = m_dir.filePath(QStringLiteral("changing.bmp"));
        QVERIFY(BmpWriter::SaveToFile(Quadrants(40, 30), path));
        PreviewPanel v;
        QSignalSpy changes(&v, &PreviewPanel::Change);
        v.SetFilename(path);
        QCOMPARE(v.ImageWidth(), 40);
        QVERIFY(BmpWriter::SaveToFile(Quadrants(10, 20), path));
        v.SetFilename(path);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(v.ImageWidth(), 10);
        QCOMPARE(v.ImageHeight(), 20);
        QCOMPARE(v.Filename(), path);
    }

    void pixelFormats_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 bit") << TinyBmp(1) << "2";
        QTest::newRow("4 bits") << TinyBmp(4) << "16";
        QTest::newRow("8 bits") << TinyBmp(8) << "256";
        QTest::newRow("16 bits 5-5-5") << TinyBmp(16) << "32k";
        QTest::newRow("16 bits 5-6-5") << TinyBmp(16, {0xF800, 0x07E0, 0x001F}) << "64k";
        QTest::newRow("24 bits") << TinyBmp(24) << "16M";
        QTest::newRow("32 bits") << TinyBmp(32) << "4G";
        QTest::newRow("32 bits, other masks") << TinyBmp(32, {0xFF, 0xFF00, 0xFF0000}) << "?";
        QTest::newRow("zero-length file") << QByteArray() << "?";
    }
    void pixelFormats()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        const QString path = writeTestFileIn(m_dir, QStringLiteral("%1.bmp").arg(QTest::currentDataTag()), content);
        PreviewPanel v;
        v.SetFilename(path);
        QCOMPARE(v.Filename(), path);
        QCOMPARE(v.PixelFormat(), text);
        QCOMPARE(v.ImageWidth(), content.isEmpty() ? 0 : 2);
        QCOMPARE(v.ImageHeight(), content.isEmpty() ? 0 : 2);
    }

    void jpegPicture()
    {
        const QString path =
            writeTestFileIn(m_dir, QStringLiteral("photo.jpg"), JpegTestFiles::SyntheticJpeg(1024, 768));
        PreviewPanel v;
        paneSize(v);
        QSignalSpy changes(&v, &PreviewPanel::Change);
        v.SetFilename(path);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(v.ImageWidth(), 1024);
        QCOMPARE(v.ImageHeight(), 768);
        QCOMPARE(v.PixelFormat(), QStringLiteral("16M"));
        const QImage image = v.Render();
        QCOMPARE(image.pixel(24, 20), Grey);
        QCOMPARE(image.pixel(170, 129), White);
        QCOMPARE(image.pixel(23, 20), m_face);
    }

    void longPathIsShortenedToTheWidth()
    {
        const QString folder = m_dir.filePath(QStringLiteral("a rather long folder name/another long folder name"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/p.bmp");
        QVERIFY(QFile::copy(m_landscape, path));
        PreviewPanel v;
        paneSize(v);
        v.SetFilename(path);
        const QImage image = v.Render();
        const QRect ink = InkBox(image, QRect(1, 151, 193, 16), m_face);
        QVERIFY(!ink.isNull());
        // The text keeps within the margins once shortened.
        QVERIFY(ink.left() >= 2);
        QVERIFY(ink.right() < 193);
    }

    void tinyPanesStillPaint_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("5 x 5") << QSize(5, 5);
        QTest::newRow("1 x 1") << QSize(1, 1);
        QTest::newRow("wide and flat") << QSize(195, 24);
        QTest::newRow("narrow and tall") << QSize(3, 168);
    }
    void tinyPanesStillPaint()
    {
        QFETCH(QSize, size);
        PreviewPanel v;
        v.SetFilename(m_landscape);
        v.resize(size);
        const QImage image = v.Render();
        QCOMPARE(image.size(), size);
        verifyOuterFrame(image);
        // A real paint too.
        QImage screen(size, QImage::Format_RGB32);
        v.render(&screen);
        QCOMPARE(screen, image);
    }

    // With the release policy on, a hidden control frees its picture and reads it back when it is needed; what
    // it shows and its views are those of a control that keeps its picture.
    void releasedWhileHidden_data()
    {
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<QString>("format");
        QTest::newRow("bitmap") << false << "4G";
        QTest::newRow("JPEG") << true << "16M";
    }
    void releasedWhileHidden()
    {
        QFETCH(bool, jpeg);
        QFETCH(QString, format);
        const QString path =
            jpeg ? writeTestFileIn(m_dir, QStringLiteral("hidden.jpg"), JpegTestFiles::SyntheticJpeg(1024, 768))
                 : m_landscape;
        PreviewPanel kept;
        paneSize(kept);
        kept.SetFilename(path);
        QCOMPARE(kept.HeldPicture().size(), LandscapeHeld);
        const QImage expected = kept.Render();

        PreviewPanel v;
        paneSize(v);
        v.SetReleaseWhileHidden(true);
        QVERIFY(v.ReleaseWhileHidden());
        QSignalSpy changes(&v, &PreviewPanel::Change);
        int checkedChanges = 0;
        connect(&v, &PreviewPanel::Change, this, [&] {
            // The change is raised once the picture is freed and the views are final.
            QVERIFY(v.HeldPicture().isNull());
            QCOMPARE(v.ImageWidth(), 1024);
            ++checkedChanges;
        });
        v.SetFilename(path);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(checkedChanges, 1);
        QCOMPARE(v.Filename(), path);
        QCOMPARE(v.ImageWidth(), 1024);
        QCOMPARE(v.ImageHeight(), 768);
        QCOMPARE(v.PixelFormat(), format);
        QVERIFY(v.HeldPicture().isNull());

        // Drawn into an image while hidden: the same pixels, and the picture is freed again afterwards.
        QCOMPARE(v.Render(), expected);
        QVERIFY(v.HeldPicture().isNull());

        v.show();
        QCOMPARE(v.HeldPicture().size(), LandscapeHeld);
        QCOMPARE(v.Render(), expected);
        QCOMPARE(Painted(v), expected);

        v.hide();
        QVERIFY(v.HeldPicture().isNull());
        QCOMPARE(v.Filename(), path);
        QCOMPARE(v.ImageWidth(), 1024);
        QCOMPARE(v.ImageHeight(), 768);
        QCOMPARE(v.PixelFormat(), format);
        // Reading the same file back changes nothing the status bar shows.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(checkedChanges, 1);
    }

    void keptWithoutTheReleasePolicy()
    {
        PreviewPanel v;
        paneSize(v);
        QVERIFY(!v.ReleaseWhileHidden());
        v.SetFilename(m_landscape);
        QCOMPARE(v.HeldPicture().size(), LandscapeHeld);
        v.show();
        v.hide();
        QCOMPARE(v.HeldPicture().size(), LandscapeHeld);

        // Switched on while hidden, the picture goes at once; switched off, it is read back.
        QSignalSpy changes(&v, &PreviewPanel::Change);
        v.SetReleaseWhileHidden(true);
        QVERIFY(v.HeldPicture().isNull());
        v.SetReleaseWhileHidden(false);
        QCOMPARE(v.HeldPicture().size(), LandscapeHeld);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(v.Filename(), m_landscape);
    }

    // The file is read again when the control is shown: whatever happened to it meanwhile, the control ends
    // as one that loads the file as it now is, and raises Change only when the status bar must follow.
    void fileChangedWhileHidden_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("changes");
        QTest::newRow("unchanged") << "none"
                                   << "same" << QSize(40, 30) << 0;
        QTest::newRow("deleted") << "delete"
                                 << "" << QSize(0, 0) << 1;
        QTest::newRow("replaced by another size") << "resize"
                                                  << "same" << QSize(10, 20) << 1;
        QTest::newRow("replaced, same size") << "repaint"
                                             << "same" << QSize(40, 30) << 0;
    }
    void fileChangedWhileHidden()
    {
        QFETCH(QString, change);
        QFETCH(QString, filename);
        QFETCH(QSize, size);
        QFETCH(int, changes);
        const QString path = m_dir.filePath(QStringLiteral("while-hidden-%1.bmp").arg(change));
        QVERIFY(BmpWriter::SaveToFile(Quadrants(40, 30), path));
        PreviewPanel v;
        paneSize(v);
        v.SetReleaseWhileHidden(true);
        v.SetFilename(path);
        QVERIFY(v.HeldPicture().isNull());

        if (change == QLatin1String("delete")) {
            QVERIFY(QFile::remove(path));
        } else if (change == QLatin1String("resize")) {
            QVERIFY(BmpWriter::SaveToFile(Quadrants(10, 20), path));
        } else if (change == QLatin1String("repaint")) {
            QImage plain(40, 30, QImage::Format_RGB32);
            plain.fill(qRgb(10, 200, 30));
            QVERIFY(BmpWriter::SaveToFile(plain, path));
        }
        PreviewPanel fresh;
        paneSize(fresh);
        fresh.SetFilename(path);

        QSignalSpy spy(&v, &PreviewPanel::Change);
        v.show();
        QCOMPARE(spy.count(), changes);
        QCOMPARE(v.Filename(), filename == QLatin1String("same") ? path : QString());
        QCOMPARE(QSize(v.ImageWidth(), v.ImageHeight()), size);
        QCOMPARE(v.PixelFormat(), fresh.PixelFormat());
        QCOMPARE(v.Render(), fresh.Render());
        QCOMPARE(Painted(v), fresh.Render());
        // Nothing more on a later hide and show.
        v.hide();
        v.show();
        QCOMPARE(spy.count(), changes);
    }

    // Hidden, a JPEG is not decoded: its header gives the views at once, and a file whose data fails is found
    // when the control is shown (one more Change then). Every kind of file ends exactly as in a control that keeps
    // its picture once the control is shown.
    void hiddenJpegEndsAsAKeptOne_data()
    {
        using namespace JpegTestFiles;
        QTest::addColumn<QByteArray>("content");
        const QByteArray baseline = SyntheticJpeg(640, 480);
        QTest::newRow("baseline") << baseline;
        QTest::newRow("progressive") << SyntheticJpeg(480, 640, {90, Sampling::S444, true});
        QTest::newRow("grayscale") << SyntheticJpeg(300, 200, {85, Sampling::S420, false, Colors::Grayscale});
        QTest::newRow("CMYK") << SyntheticJpeg(300, 200, {85, Sampling::S444, false, Colors::Cmyk});
        QTest::newRow("restart markers") << SyntheticJpeg(640, 480, {90, Sampling::S420, false, Colors::Rgb, 2});
        QTest::newRow("cut in half") << baseline.left(baseline.size() / 2);
        QTest::newRow("cut after the header") << baseline.left(baseline.indexOf("\xFF\xDA") + 20);
        QTest::newRow("damaged scan") << DamagedJpeg(400, 300);
        QTest::newRow("not a JPEG") << QByteArray("BM not a picture at all");
        QTest::newRow("empty file") << QByteArray();
    }
    void hiddenJpegEndsAsAKeptOne()
    {
        QFETCH(QByteArray, content);
        const QString path = writeTestFileIn(m_dir, QStringLiteral("checked.jpg"), content);
        PreviewPanel kept;
        paneSize(kept);
        kept.SetFilename(m_landscape);
        QSignalSpy keptChanges(&kept, &PreviewPanel::Change);
        kept.SetFilename(path);
        QSize header;
        const bool headerAccepted = JpegDecoder::CheckFull(path, &header) == JpegDecoder::Status::Ok;

        PreviewPanel v;
        paneSize(v);
        v.SetReleaseWhileHidden(true);
        v.SetFilename(m_landscape);
        QSignalSpy changes(&v, &PreviewPanel::Change);
        v.SetFilename(path);
        QCOMPARE(changes.count(), 1);
        if (headerAccepted) {
            // Nothing decoded: the views come from the header, the picture waits.
            QCOMPARE(v.Filename(), path);
            QCOMPARE(QSize(v.ImageWidth(), v.ImageHeight()), header);
            QCOMPARE(v.PixelFormat(), QStringLiteral("16M"));
            QVERIFY(v.HeldPicture().isNull());
        } else {
            QCOMPARE(v.Filename(), kept.Filename());
            QCOMPARE(QSize(v.ImageWidth(), v.ImageHeight()), QSize(kept.ImageWidth(), kept.ImageHeight()));
            QCOMPARE(v.PixelFormat(), kept.PixelFormat());
        }

        v.show();
        // A failure found now is told once more.
        const int decidedWhenShown = headerAccepted && kept.Filename().isEmpty() ? 1 : 0;
        QCOMPARE(changes.count(), keptChanges.count() + decidedWhenShown);
        QCOMPARE(v.Filename(), kept.Filename());
        QCOMPARE(QSize(v.ImageWidth(), v.ImageHeight()), QSize(kept.ImageWidth(), kept.ImageHeight()));
        QCOMPARE(v.PixelFormat(), kept.PixelFormat());
        QCOMPARE(v.HeldPicture(), kept.HeldPicture());
        QCOMPARE(v.Render(), kept.Render());
    }

    // A bitmap given to a hidden control is checked by its headers alone: the views come from them, the pixels are
    // not read, and once shown the control is the same as one that loaded the file while shown.
    void hiddenBitmapIsCheckedByItsHeaders_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("headerAccepted");
        QTest::newRow("32 bits, large") << QByteArray() << true; // the landscape picture
        QTest::newRow("1 bit") << TinyBmp(1) << true;
        QTest::newRow("16 bits 5-6-5") << TinyBmp(16, {0xF800, 0x07E0, 0x001F}) << true;
        QTest::newRow("RLE8") << BmpTestFiles::PatternedFile(BmpTestFiles::Patterned::Rle8, 300, 200) << true;
        QTest::newRow("not a bitmap") << QByteArray("BM not a picture at all") << false;
        QTest::newRow("rows missing") << TinyBmp(24).left(60) << false;
    }
    void hiddenBitmapIsCheckedByItsHeaders()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, headerAccepted);
        const QString path =
            content.isEmpty() ? m_landscape : writeTestFileIn(m_dir, QStringLiteral("checked.bmp"), content);
        PreviewPanel kept;
        paneSize(kept);
        kept.SetFilename(m_portrait);
        kept.SetFilename(path);

        PreviewPanel v;
        paneSize(v);
        v.SetReleaseWhileHidden(true);
        v.SetFilename(m_portrait);
        const std::optional<qint64> before = BytesRead();
        v.SetFilename(path);
        const std::optional<qint64> after = BytesRead();
        if (headerAccepted) {
            QCOMPARE(v.Filename(), path);
            QVERIFY(v.HeldPicture().isNull());
            // The headers only: far less than the landscape picture's 3 MiB of pixels.
            if (before && after && content.isEmpty())
                QCOMPARE_LT(*after - *before, 64 * 1024);
        }
        QCOMPARE(v.Filename(), kept.Filename());
        QCOMPARE(QSize(v.ImageWidth(), v.ImageHeight()), QSize(kept.ImageWidth(), kept.ImageHeight()));
        QCOMPARE(v.PixelFormat(), kept.PixelFormat());

        v.show();
        QCOMPARE(v.Filename(), kept.Filename());
        QCOMPARE(v.PixelFormat(), kept.PixelFormat());
        QCOMPARE(v.HeldPicture(), kept.HeldPicture());
        QCOMPARE(v.Render(), kept.Render());
    }

    // A failed load leaves what the loader left over the previous picture; no file gives that back, so it stays
    // even while hidden, and it is the same leftover as in a control that never released its picture.
    void failedLoadWhileHiddenKeepsTheLeftover_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("format");
        QTest::newRow("missing file") << "missing-after-release.bmp" << QByteArray() << QSize(1024, 768) << "4G";
        QTest::newRow("JPEG whose data fails") << "damaged.jpg" << DamagedJpeg(1200, 900) << QSize(1200, 900) << "16M";
    }
    void failedLoadWhileHiddenKeepsTheLeftover()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QSize, size);
        QFETCH(QString, format);
        const QString bad = content.isEmpty() ? m_dir.filePath(name) : writeTestFileIn(m_dir, name, content);
        PreviewPanel kept;
        paneSize(kept);
        kept.SetFilename(m_landscape);
        kept.SetFilename(bad);

        PreviewPanel v;
        paneSize(v);
        v.SetReleaseWhileHidden(true);
        v.SetFilename(m_landscape);
        QVERIFY(v.HeldPicture().isNull());
        QSignalSpy changes(&v, &PreviewPanel::Change);
        v.SetFilename(bad);
        QCOMPARE(changes.count(), 1);
        // A JPEG whose header is sound is decoded only when it is needed: then it fails as a load would.
        const bool decidedWhenNeeded = !v.Filename().isEmpty();
        if (decidedWhenNeeded) {
            QCOMPARE(v.Filename(), bad);
            QVERIFY(v.HeldPicture().isNull());
        }
        QCOMPARE(v.Render(), kept.Render());
        QVERIFY(v.Filename().isEmpty());
        QCOMPARE(QSize(v.ImageWidth(), v.ImageHeight()), size);
        QCOMPARE(v.PixelFormat(), format);
        // Drawn while hidden, the leftover goes again (the file it came from gives it back); the control that keeps
        // its picture holds only what the pane shows of it.
        QVERIFY(v.HeldPicture().isNull());
        QCOMPARE(kept.HeldPicture().size(), LandscapeHeld);
        const int changesSoFar = decidedWhenNeeded ? 2 : 1;
        QCOMPARE(changes.count(), changesSoFar);
        v.show();
        v.hide();
        // The leftover is described by the file it came from: it goes while hidden and is sampled again.
        QVERIFY(v.HeldPicture().isNull());
        QCOMPARE(v.Render(), kept.Render());
        QCOMPARE(changes.count(), changesSoFar);

        // The next good load is released again.
        v.SetFilename(m_portrait);
        QVERIFY(v.HeldPicture().isNull());
        QCOMPARE(v.ImageWidth(), 768);
    }

    // The pane is drawn from the picture sampled at its rectangle's size: at every size the pixels are those of the
    // whole picture stretched over the rectangle, and the control holds the rectangle's pixels, never the picture.
    void resizedPaneShowsTheWholePictureSampled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("bitmap") << "sampled.bmp" << QByteArray();
        QTest::newRow("JPEG, portrait") << "sampled.jpg"
                                        << JpegTestFiles::SyntheticJpeg(300, 400,
                                                                        {90, JpegTestFiles::Sampling::S420, false});
        QTest::newRow("JPEG, progressive")
            << "sampled-progressive.jpg"
            << JpegTestFiles::SyntheticJpeg(500, 200, {90, JpegTestFiles::Sampling::S444, true});
    }
    void resizedPaneShowsTheWholePictureSampled()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QString path = m_dir.filePath(name);
        if (content.isEmpty())
            QVERIFY(BmpWriter::SaveToFile(JpegTestFiles::SyntheticPhoto(400, 300), path));
        else
            path = writeTestFileIn(m_dir, name, content);
        const QImage whole = WholePicture(path);
        QVERIFY(!whole.isNull());
        PreviewPanel v;
        paneSize(v);
        v.SetFilename(path);
        QCOMPARE(QSize(v.ImageWidth(), v.ImageHeight()), whole.size());
        const int captionHeight = m_textHeight + 2 * v.Marge();
        for (const QSize size : {QSize(195, 168), QSize(320, 300), QSize(90, 140), QSize(195, 168)}) {
            v.resize(size);
            const QImage image = v.Render();
            const QRect rect = PreviewPanel::PictureRect(size, captionHeight, v.Marge(), whole.size());
            QVERIFY(!rect.isEmpty());
            QCOMPARE(image.pixel(rect.topLeft()), Grey);
            QCOMPARE(image.pixel(rect.bottomRight()), White);
            QString where;
            QVERIFY2(ShowsSampled(image, rect, whole, &where), qPrintable(where));
            QCOMPARE(v.HeldPicture().size(), rect.size());
            // A control that loads the file at this size shows the same.
            PreviewPanel fresh;
            fresh.resize(size);
            fresh.SetFilename(path);
            QCOMPARE(fresh.Render(), image);
        }
    }

    // The file is read again only when the picture's rectangle changes size.
    void fileIsReadAgainOnlyForAnotherSize()
    {
        PreviewPanel v;
        paneSize(v);
        v.SetFilename(m_landscape);
        const QImage first = v.Render();
        const std::optional<qint64> start = BytesRead();
        if (!start)
            QSKIP("no read count here");
        QCOMPARE(v.Render(), first);
        // Wider but no taller: the square, and so the rectangle, stays the same.
        v.resize(260, 168);
        const QImage wider = v.Render();
        QCOMPARE(v.HeldPicture().size(), LandscapeHeld);
        QCOMPARE_LT(*BytesRead() - *start, 16 * 1024);
        QCOMPARE(wider.copy(56, 20, 147, 110), first.copy(24, 20, 147, 110));

        const qint64 beforeTaller = *BytesRead();
        v.resize(260, 260);
        const QImage taller = v.Render();
        QCOMPARE_GT(*BytesRead() - beforeTaller, 64 * 1024);
        QCOMPARE_GT(v.HeldPicture().width(), LandscapeHeld.width());
        PreviewPanel fresh;
        fresh.resize(260, 260);
        fresh.SetFilename(m_landscape);
        QCOMPARE(taller, fresh.Render());
    }

    // A large photo costs what the pane shows of it, not its full-size pixels.
    void largePhotoHoldsOnlyThePane()
    {
        const QString path =
            writeTestFileIn(m_dir, QStringLiteral("large.jpg"), JpegTestFiles::SyntheticJpeg(3200, 2400));
        PreviewPanel v;
        paneSize(v);
        v.setAttribute(Qt::WA_DontShowOnScreen);
        v.show();
        const PeakMemory peak;
        QVERIFY(peak.IsValid());
        v.SetFilename(path);
        QCOMPARE(v.Filename(), path);
        QCOMPARE(v.ImageWidth(), 3200);
        QCOMPARE(v.PixelFormat(), QStringLiteral("16M"));
        QCOMPARE(v.HeldPicture().size(), LandscapeHeld);
        // The whole picture would take 29 MiB.
        QCOMPARE_LT(peak.GrowthMiB(), 12);
    }

    // Dragged larger and smaller, the pane reads the file at most once every SettleMs: a paint that comes sooner
    // stretches the held picture, and the exact picture is read once the size rests. Render() stays exact.
    void resizeBurstReadsOnceItRests()
    {
        qint64 now = 1000;
        PreviewPanel v;
        v.SetClock([&now] { return now; });
        paneSize(v);
        v.setAttribute(Qt::WA_DontShowOnScreen);
        v.show();
        v.SetFilename(m_landscape);
        QCOMPARE(Painted(v), v.Render());
        const auto freshAt = [this](QSize size) {
            PreviewPanel fresh;
            fresh.resize(size);
            fresh.SetFilename(m_landscape);
            return fresh.Render();
        };

        // The first new size is read at once.
        v.resize(260, 220);
        QCOMPARE(Painted(v), freshAt(QSize(260, 220)));
        QVERIFY(!v.IsSettling());
        const QSize held = v.HeldPicture().size();

        // Another one soon after: the held picture stretched, nothing read.
        now += SettleSoon;
        v.resize(300, 280);
        const std::optional<qint64> before = BytesRead();
        const QImage stretched = Painted(v);
        const std::optional<qint64> after = BytesRead();
        if (before && after)
            QCOMPARE_LT(*after - *before, 16 * 1024);
        QVERIFY(v.IsSettling());
        QCOMPARE(v.HeldPicture().size(), held);
        verifyOuterFrame(stretched);
        const QRect rect = PreviewPanel::PictureRect(QSize(300, 280), m_textHeight + 4, 2, QSize(1024, 768));
        verifyPicture(stretched, rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height(),
                      m_face);

        // Once the size has rested, the paint is exact again.
        now += PreviewPanel::SettleMs;
        QCOMPARE(Painted(v), freshAt(QSize(300, 280)));
        QCOMPARE(v.HeldPicture().size(), rect.size());

        // Render() never stretches, even in a burst.
        now += SettleSoon;
        v.resize(200, 180);
        QCOMPARE(v.Render(), freshAt(QSize(200, 180)));
    }

    // A JPEG whose data fails leaves the previous picture cut or widened with black to the JPEG's size, as the loader
    // leaves a bitmap; the pane shows that leftover sampled, at every size.
    void damagedJpegLeavesThePreviousPictureCut_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("larger") << QSize(1200, 900);
        QTest::newRow("smaller") << QSize(600, 450);
        QTest::newRow("narrower and taller") << QSize(500, 900);
    }
    void damagedJpegLeavesThePreviousPictureCut()
    {
        QFETCH(QSize, size);
        const QString previous = m_dir.filePath(QStringLiteral("before-damage.bmp"));
        QVERIFY(BmpWriter::SaveToFile(JpegTestFiles::SyntheticPhoto(1024, 768), previous));
        const QString bad = writeTestFileIn(m_dir, QStringLiteral("damaged-%1.jpg").arg(QTest::currentDataTag()),
                                            DamagedJpeg(size.width(), size.height()));
        Bitmap leftover;
        QVERIFY(LoadImageToBitmap(previous, leftover));
        QVERIFY(!LoadImageToBitmap(bad, leftover));
        QCOMPARE(leftover.Image().size(), size);

        PreviewPanel v;
        paneSize(v);
        v.SetFilename(previous);
        v.SetFilename(bad);
        QVERIFY(v.Filename().isEmpty());
        QCOMPARE(QSize(v.ImageWidth(), v.ImageHeight()), size);
        QCOMPARE(v.PixelFormat(), QStringLiteral("16M"));
        const int captionHeight = m_textHeight + 2 * v.Marge();
        for (const QSize pane : {QSize(195, 168), QSize(300, 280)}) {
            v.resize(pane);
            const QImage image = v.Render();
            const QRect rect = PreviewPanel::PictureRect(pane, captionHeight, v.Marge(), size);
            QString where;
            QVERIFY2(ShowsSampled(image, rect, leftover.Image(), &where), qPrintable(where));
            QCOMPARE(v.HeldPicture().size(), rect.size());
        }
    }

    void noAreaGivesNoImage()
    {
        PreviewPanel v;
        v.SetFilename(m_landscape);
        v.resize(0, 50);
        QVERIFY(v.Render().isNull());
    }

    // A FIFO named like a picture is never opened, shown or hidden.
    void fifoIsNeverOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shown");
        QTest::addRow("JPEG, shown") << "pipe.jpg" << true;
        QTest::addRow("JPEG, hidden") << "pipe.jpg" << false;
        QTest::addRow("bitmap, shown") << "pipe.bmp" << true;
    }
    void fifoIsNeverOpened()
    {
        QFETCH(QString, name);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        FifoTrap trap(dir.filePath(name));
        QVERIFY(trap.IsMade());
        PreviewPanel vignette;
        vignette.resize(195, 168);
        vignette.SetReleaseWhileHidden(!shown);
        if (shown)
            vignette.show();
        vignette.SetFilename(trap.Path());
        QVERIFY(vignette.HeldPicture().isNull());
        QVERIFY2(!trap.WasOpened(), "the FIFO was opened");
    }
};

QTEST_MAIN(tst_PreviewPanel)
#include "tst_PreviewPanel.moc"
