/*
 * Checks the status bar by previewing small JPEGs, or paths that don't exist, in a real window and
 * reading back the panels' texts, widths, places and pixels. Each test builds its own fixture and
 * window, writes its file first and only then calls previewFile, so the panels hold what that one
 * test did. Expected widths are measured with the window's font instead of being fixed, which
 * keeps them independent of the machine's fonts. The drawing test paints the first panel into an
 * image and compares it pixel by pixel.
 */
#include "AppFixture.h"
#include "JpegTestFiles.h"
#include "MainWindowParts.h"
#include "PaletteColours.h"
#include "ProgramWindow.h"
#include "TestFiles.h"
#include "TestIconTheme.h"
#include "controls/PreviewPanel.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QStatusBar>
#include <QTest>

namespace {

const QRgb IconColour = qRgb(10, 20, 30);
// Differs from the rest of the icon so that a flipped, rotated or shifted drawing fails the pixel
// test.
const QRgb IconCorner = qRgb(200, 0, 0);

// A small real JPEG padded to exactly 1 536 bytes (the decoder stops at its end marker).
bool WriteJpeg1536(const QString& path)
{
    QByteArray data = JpegTestFiles::SyntheticJpeg(16, 8);
    // A picture that is already too large cannot be padded to the exact size; the caller's QVERIFY
    // then stops the test.
    if (data.isEmpty() || data.size() > 1536)
        return false;
    data.append(QByteArray(1536 - data.size(), '\0'));
    return writeTestFile(path, data);
}

// Must run after the file is written, since a later write would renew the time. ReadWrite keeps
// the contents, and setFileTime needs the file open.
bool SetModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace

// What the status bar shows of the previewed file: panel texts, widths and places, and the drawn first panel.
class tst_StatusBar : public QObject
{
    Q_OBJECT

private:
    static QStringList texts(const ProgramWindow& form)
    {
        QStringList list;
        for (const QLabel* panel : parts(form).statusPanels)
            list.append(panel->text());
        return list;
    }
    static int textWidth(const ProgramWindow& form, const QString& text)
    {
        return QFontMetrics(form.font()).size(Qt::TextSingleLine, text).width();
    }
    // Each panel starts where the previous one ends, the first at the bar's left edge.
    static void verifyPlaces(const ProgramWindow& form)
    {
        int x = 0;
        for (const QLabel* panel : parts(form).statusPanels) {
            // Geometry is relative to the parent, so the x positions below mean something only if
            // the bar itself is the parent.
            QCOMPARE(panel->parentWidget(), parts(form).fileStatusBar);
            QCOMPARE(panel->geometry(), QRect(x, 0, panel->width(), 19));
            // With five empty panels of width 50 the expected starts are 0, 50, 100, 150 and 200.
            x += panel->width();
        }
    }
    // Panel 0 as it paints itself (a button-face canvas the window's handler draws on), on a fresh canvas of its
    // size.
    static QImage drawFirstPanel(ProgramWindow& form)
    {
        // RGB32 pixels read back fully opaque, so they compare equal to qRgb values.
        QImage image(parts(form).statusPanels.at(0)->size(), QImage::Format_RGB32);
        image.fill(PaletteColour(QPalette::Button));
        parts(form).statusPanels.at(0)->render(&image);
        return image;
    }

private Q_SLOTS:
    // Runs once before all tests, so each window is built under the French locale whatever the
    // machine uses.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void emptyAtStart()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        QCOMPARE(texts(form), QStringList(5, QString()));
        for (const QLabel* panel : parts(form).statusPanels)
            QCOMPARE(panel->width(), 50);
        verifyPlaces(form);
    }

    void describesThePicture()
    {
        AppFixture app;
        const QString path = app.path(QStringLiteral("a.jpg"));
        QVERIFY(WriteJpeg1536(path));
        // An odd second on purpose: 17 is set, and the even second below it, 16, is expected in
        // the panel.
        QVERIFY(SetModified(path, QDateTime(QDate(2026, 12, 15), QTime(10, 42, 17))));
        ProgramWindow form(app.context());
        form.previewFile(path);

        QCOMPARE(parts(form).previewPanel->Filename(), path);
        // 1536 bytes / 1024 = 1.5, hence "1,50 Ko" with a decimal comma. The last panel stays
        // empty.
        const QStringList expected = {QStringLiteral("a.jpg"), QStringLiteral("15/12/2026 10:42:16"),
                                      QStringLiteral("1,50 Ko"), QStringLiteral("16x8x16M"), QString()};
        QCOMPARE(texts(form), expected);
        // The first panel gets 28 pixels beyond its text, the next three only 8; the first also
        // has to hold the icon.
        QCOMPARE(parts(form).statusPanels[0]->width(), textWidth(form, expected[0]) + 28);
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(parts(form).statusPanels[i]->width(), textWidth(form, expected[i]) + 8);
        QCOMPARE(parts(form).statusPanels[4]->width(), 50);
        verifyPlaces(form);
    }

    void missingFileAfterAPicture()
    {
        AppFixture app;
        const QString path = app.path(QStringLiteral("a.jpg"));
        QVERIFY(WriteJpeg1536(path));
        ProgramWindow form(app.context());
        form.previewFile(path);
        form.previewFile(app.path(QStringLiteral("gone.jpg")));

        // Name, date and size fall back to their values for a missing file, but the dimensions are
        // still those of the picture shown before.
        QCOMPARE(texts(form), QStringList({QString(), QStringLiteral("30/12/1899"), QStringLiteral("-1,00 o"),
                                           QStringLiteral("16x8x16M"), QString()}));
        // The name is empty, so only the fixed 28 pixels remain.
        QCOMPARE(parts(form).statusPanels[0]->width(), 28);
        verifyPlaces(form);
    }

    void missingFileBeforeAnyPicture()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        form.previewFile(app.path(QStringLiteral("gone.bmp")));
        // Same missing file case, but with no earlier picture whose dimensions could remain.
        QCOMPARE(parts(form).statusPanels[3]->text(), QStringLiteral("0x0x?"));
        QCOMPARE(parts(form).statusPanels[2]->text(), QStringLiteral("-1,00 o"));
    }

    void longNameWidensTheFirstPanel()
    {
        AppFixture app;
        const QString name = QStringLiteral("a very long picture name that needs a wide panel.jpg");
        const QString path = app.path(name);
        QVERIFY(WriteJpeg1536(path));
        ProgramWindow form(app.context());
        form.previewFile(path);
        QCOMPARE(parts(form).statusPanels[0]->width(), textWidth(form, name) + 28);
        // The second panel starts where the first ends, so this shows that the wide name really
        // pushed its neighbour along.
        QVERIFY(parts(form).statusPanels[1]->x() > 200);
        verifyPlaces(form);
    }

    void firstPanelDrawing()
    {
        // A theme of our own whose JPEG icon is one colour with a different top-left pixel.
        const TestIconTheme theme(IconColour, IconCorner);
        QVERIFY(theme.isValid());

        AppFixture app;
        const QString path = app.path(QStringLiteral("a.jpg"));
        QVERIFY(WriteJpeg1536(path));
        ProgramWindow form(app.context());
        form.previewFile(path);
        const QRgb face = PaletteRgb(QPalette::Button);

        QImage image = drawFirstPanel(form);
        // The 16 x 16 icon at (2, 2), pixel for pixel, on the button face around it.
        QCOMPARE(image.pixel(2, 2), IconCorner);
        // Covers the columns left of the name: 2 of margin, 16 of icon and 4 of gap make 22, over
        // the bar's 19 rows.
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 22; ++x) {
                // Half-open ranges: the icon takes columns and rows 2 to 17.
                const bool inIcon = x >= 2 && x < 18 && y >= 2 && y < 18;
                const QRgb expected = !inIcon ? face : (x == 2 && y == 2) ? IconCorner : IconColour;
                QVERIFY2(image.pixel(x, y) == expected, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        // The name from (22, 4), within its text cell.
        const QFontMetrics metrics(parts(form).statusPanels[0]->font());
        // Set once a pixel differs from the face; without it a panel that drew no name at all
        // would pass the loop below.
        bool ink = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 22; x < image.width(); ++x) {
                const bool inCell =
                    x < 22 + metrics.horizontalAdvance(QStringLiteral("a.jpg")) && y >= 4 && y < 4 + metrics.height();
                if (image.pixel(x, y) != face) {
                    QVERIFY2(inCell, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
                    ink = true;
                }
            }
        QVERIFY(ink);

        // The panel's own paint gives the same picture.
        QCOMPARE(parts(form).statusPanels[0]->grab().toImage().convertToFormat(QImage::Format_RGB32), image);

        // Without a file the icon square stays plain.
        form.previewFile(app.path(QStringLiteral("gone.jpg")));
        image = drawFirstPanel(form);
        // The missing file has emptied the name too, so the whole panel must be plain face, not
        // just the icon square.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(image.pixel(x, y) == face, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
    }
};

// The test class is declared in this .cpp, so its generated moc code has to be included after it.
QTEST_MAIN(tst_StatusBar)
#include "tst_StatusBar.moc"
