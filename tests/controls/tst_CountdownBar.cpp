/*
 * Checks a progress bar that shows a time as text over a coloured band, mostly by rendering it to
 * an image and examining single pixels. The band is combined with the background and text by XOR,
 * so the tests work out the expected colours and count how many pixels have them. Tables of
 * durations and positions fix the rounding of the band's edge, the time text and the handling of
 * values such as NaN and infinity. Further cases cover repainting, the frame, degenerate sizes,
 * and the signal that reports when the bar comes into or leaves sight.
 */
#include "controls/CountdownBar.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Grey = qRgb(128, 128, 128);
const QRgb Red = qRgb(255, 0, 0);
// White XOR red: 0xFFFFFF ^ 0xFF0000 = 0x00FFFF. This is how a red band looks on a white bar.
const QRgb Cyan = qRgb(0, 255, 255);
const QRgb Navy = qRgb(0, 0, 128);

// A bar with a small fixed font, so that the rows next to the frame hold no text.
struct Bar
{
    QWidget parent;
    // Owned by the parent widget, which deletes it. A test may also delete it earlier, as Qt then
    // takes it off the parent's list.
    CountdownBar* bar = new CountdownBar(&parent);

    // The font is set on the parent and reaches the bar by inheritance, so the bar itself is left
    // with its own settings.
    Bar(int width, int height = 21)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        parent.setFont(font);
        bar->resize(width, height);
    }
};

QString At(int x, int y)
{
    return QStringLiteral("pixel %1,%2").arg(x).arg(y);
}

// For each interior column: 1 when every pixel is band (background or text XOR band), 0 when none is, -1
// when the column mixes both or holds another colour.
QList<int> BandMask(const QImage& image, QRgb background, QRgb text, QRgb band)
{
    // The alpha byte is left out of the mask. Otherwise the XOR would turn the opaque 0xFF into 0
    // and no band pixel would match.
    const QRgb xorMask = band & 0xFFFFFF;
    QList<int> mask;
    // The frame's columns are skipped, so entry 0 of the result belongs to column 1 and a column x
    // is found at x - 1.
    for (int x = 1; x < image.width() - 1; ++x) {
        int inside = 0;
        int outside = 0;
        for (int y = 1; y < image.height() - 1; ++y) {
            // With a white background and red for both text and band, the plain colours are white
            // and red, and under the band they become cyan and black.
            const QRgb p = image.pixel(x, y);
            if (p == background || p == text)
                ++outside;
            else if (p == (background ^ xorMask) || p == (text ^ xorMask))
                ++inside;
        }
        const int rows = image.height() - 2;
        // A bar 21 pixels high has 19 interior rows, and all 19 must agree. A pixel of a fifth
        // colour counts for neither side, so its column gives -1.
        mask.append(inside == rows ? 1 : outside == rows ? 0 : -1);
    }
    return mask;
}

// Leaves out the frame, whose white would otherwise be counted along with a white background.
int CountPixels(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// The top and left edges are grey, the bottom and right ones white, and white wins in the top
// right and bottom left corners. A failed check returns from this helper alone: the failure is
// recorded, but the calling test carries on.
void VerifyFrame(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    // A single pixel is both first and last, so in a 1 by 1 image it has to be white.
    for (int x = 0; x < w; ++x) {
        QVERIFY2(image.pixel(x, 0) == (x < w - 1 ? Grey : White), qPrintable(At(x, 0)));
        QVERIFY2(image.pixel(x, h - 1) == White, qPrintable(At(x, h - 1)));
    }
    for (int y = 0; y < h; ++y) {
        QVERIFY2(image.pixel(0, y) == (y < h - 1 ? Grey : White), qPrintable(At(0, y)));
        QVERIFY2(image.pixel(w - 1, y) == White, qPrintable(At(w - 1, y)));
    }
}

} // namespace

class tst_CountdownBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        CountdownBar bar;
        QCOMPARE(bar.size(), QSize(276, 21));
        QCOMPARE(bar.Position(), 0.0);
        QCOMPARE(bar.Duration(), 0.0);
        QCOMPARE(bar.Color(), QColor(Qt::white));
        QCOMPARE(bar.ProgressColor(), QColor(Qt::red));
        QVERIFY(!bar.DecCount());
        QVERIFY(!bar.Negative());
        QVERIFY(bar.testAttribute(Qt::WA_OpaquePaintEvent));
        QCOMPARE(bar.ShownText(), QStringLiteral("00:00:00"));
    }

    void propertiesByName()
    {
        CountdownBar bar;
        // setProperty returns true just for a property the class declares. For an unknown name it
        // would store a dynamic property and return false, so these checks also guard the spelling
        // of the names.
        QVERIFY(bar.setProperty("Duration", 60000.0));
        QVERIFY(bar.setProperty("Position", 15000.0));
        QVERIFY(bar.setProperty("DecCount", true));
        QVERIFY(bar.setProperty("ProgressColor", QColor(Navy)));
        QVERIFY(bar.setProperty("Color", QColor(Qt::black)));
        QVERIFY(bar.setProperty("Negative", true));
        QCOMPARE(bar.Duration(), 60000.0);
        QCOMPARE(bar.Position(), 15000.0);
        QVERIFY(bar.DecCount());
        QCOMPARE(bar.ProgressColor(), QColor(Navy));
        QCOMPARE(bar.Color(), QColor(Qt::black));
        QVERIFY(bar.Negative());
        QCOMPARE(bar.property("Duration").toDouble(), 60000.0);
        QCOMPARE(bar.property("ProgressColor").value<QColor>(), QColor(Navy));
    }

    // No range check: whatever is given is kept and read back.
    void settersStoreAsGiven()
    {
        CountdownBar bar;
        bar.SetDuration(-5);
        bar.SetPosition(NaN);
        QCOMPARE(bar.Duration(), -5.0);
        QVERIFY(std::isnan(bar.Position()));
    }

    // Every setter repaints, also when the value does not change.
    void settersRepaint()
    {
        CountdownBar bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        int paints = 0;
        // Counts paint events on their way to the bar. Returning false lets each one through, so
        // the bar still paints itself.
        struct Counter : QObject
        {
            int* n;
            explicit Counter(int* count) : n(count) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                *n += e->type() == QEvent::Paint;
                return false;
            }
        } counter(&paints);
        bar.installEventFilter(&counter);

        // The values passed are the bar's defaults, so none of these calls changes anything and
        // each must still lead to a repaint.
        const QList<std::function<void()>> setters = {
            [&] { bar.SetPosition(0); },
            [&] { bar.SetPosition(0); },
            [&] { bar.SetDuration(0); },
            [&] { bar.SetDecCount(false); },
            [&] { bar.SetProgressColor(Qt::red); },
            [&] { bar.SetColor(Qt::white); },
            [&] { bar.SetNegative(false); },
        };
        for (const auto& set : setters) {
            // A repaint may be merely scheduled, and several requests can merge into one. The
            // count is therefore taken before each setter, and the test waits for a paint before
            // it goes on to the next.
            const int before = paints;
            set();
            QTRY_VERIFY(paints > before);
        }
    }

    // The widget shows exactly the composed off-screen picture.
    void paintShowsTheComposedImage()
    {
        Bar b(79);
        b.bar->SetDuration(60000);
        b.bar->SetPosition(15000);
        b.bar->SetDecCount(true);
        b.bar->SetProgressColor(QColor(Navy));
        b.bar->SetNegative(true);
        // Converted to the format Render() uses, so that the comparison is about pixels and not
        // about how they are stored.
        const QImage shown = b.bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, b.bar->Render());
        QCOMPARE(b.bar->Render().size(), QSize(79, 21));
        QCOMPARE(b.bar->Render().format(), QImage::Format_RGB32);
    }

    // Counting up, the band runs from the left edge over the elapsed share of the width. Counting
    // down, it covers the rest up to the right edge, and the text shows the time left after a
    // dash. A band with first equal to end is empty.
    void textAndBand_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("position");
        QTest::addColumn<bool>("decCount");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("first"); // band columns [first, end)
        QTest::addColumn<int>("end");
        QTest::newRow("down from the start: full band") << 79 << 60000.0 << 0.0 << true << "- 00:01:00" << 0 << 79;
        // 79 * 15000 / 60000 = 19.75, rounded to 20, so the band begins at column 20. The text
        // shows 60000 - 15000 = 45000 ms.
        QTest::newRow("down a quarter gone") << 79 << 60000.0 << 15000.0 << true << "- 00:00:45" << 20 << 79;
        // The time left stops at zero instead of going negative, and the band's start stops at the
        // full width.
        QTest::newRow("down past the end: no band") << 79 << 60000.0 << 70000.0 << true << "- 00:00:00" << 79 << 79;
        QTest::newRow("up half way") << 80 << 60000.0 << 30000.0 << false << "00:00:30" << 0 << 40;
        // The band stops at the width, but the text goes on counting past the duration.
        QTest::newRow("up past the end fills the width") << 79 << 60000.0 << 90000.0 << false << "00:01:30" << 0 << 79;
        QTest::newRow("up with duration 0: no band") << 79 << 0.0 << 5000.0 << false << "00:00:05" << 0 << 0;
        QTest::newRow("negative duration: no band") << 79 << -100.0 << 5000.0 << false << "00:00:05" << 0 << 0;
        // 10 * 250 / 1000 = 2.5 goes to the even 2, while 10 * 350 / 1000 = 3.5 in the next row
        // goes to the even 4. Ordinary rounding half up would give 3 for the first.
        QTest::newRow("band width tie to even down") << 10 << 1000.0 << 250.0 << false << "00:00:00" << 0 << 2;
        QTest::newRow("band width tie to even up") << 10 << 1000.0 << 350.0 << false << "00:00:00" << 0 << 4;
        // 90000000 ms are 25 hours. The full day is dropped, which leaves one hour.
        QTest::newRow("25 hours") << 79 << 0.0 << 90000000.0 << false << "01:00:00" << 0 << 0;
        QTest::newRow("seconds cut, not rounded") << 79 << 0.0 << 59999.0 << false << "00:00:59" << 0 << 0;
        // 59999.5 is rounded to a whole number of milliseconds first, giving 60000 and so a full
        // minute. In the next row 59998.5 becomes 59998, which still reads 59 seconds.
        QTest::newRow("half millisecond rounds to even up") << 79 << 0.0 << 59999.5 << false << "00:01:00" << 0 << 0;
        QTest::newRow("half millisecond rounds to even down") << 79 << 0.0 << 59998.5 << false << "00:00:59" << 0 << 0;
        QTest::newRow("up, position not a number") << 79 << 60000.0 << NaN << false << "00:00:00" << 0 << 0;
        QTest::newRow("up, negative position") << 79 << 60000.0 << -5000.0 << false << "00:00:00" << 0 << 0;
        QTest::newRow("down, duration not a number") << 79 << NaN << 0.0 << true << "- 00:00:00" << 79 << 79;
        // The band and the text treat infinity differently: the band is limited to the full width,
        // while the text falls back to zero.
        QTest::newRow("up, infinite position") << 79 << 60000.0 << Inf << false << "00:00:00" << 0 << 79;
        QTest::newRow("beyond 2^63 ms reads 0") << 79 << 0.0 << 1e300 << false << "00:00:00" << 0 << 0;
    }
    void textAndBand()
    {
        QFETCH(int, width);
        QFETCH(double, duration);
        QFETCH(double, position);
        QFETCH(bool, decCount);
        QFETCH(QString, text);
        QFETCH(int, first);
        QFETCH(int, end);

        Bar b(width);
        b.bar->SetDuration(duration);
        b.bar->SetPosition(position);
        b.bar->SetDecCount(decCount);
        // Red on white without Negative: the band is cyan and text inside it black, four distinct colours.
        b.bar->SetProgressColor(Qt::red);
        QCOMPARE(b.bar->ShownText(), text);

        const QImage image = b.bar->Render();
        const QList<int> mask = BandMask(image, White, Red, Red);
        // The bounds count from the bar's outer edge, but columns 0 and width - 1 lie under the
        // frame and are not looked at. For the row 0 to 2 on a bar of width 10, column 1 is the
        // one band column that can be seen.
        for (int x = 1; x < width - 1; ++x) {
            const int expected = x >= first && x < end ? 1 : 0;
            QVERIFY2(mask.at(x - 1) == expected, qPrintable(QStringLiteral("column %1").arg(x)));
        }
        // The rows next to the frame hold no text: pure band or pure background.
        for (int x = 1; x < width - 1; ++x)
            QVERIFY2(image.pixel(x, 1) == (x >= first && x < end ? Cyan : White), qPrintable(At(x, 1)));
        // Some text is drawn, in the text colour or, under the band, XORed with it.
        QVERIFY(CountPixels(image, Red) + CountPixels(image, Black) > 0);
        VerifyFrame(image);
    }

    // Whole milliseconds shown as hours, minutes and seconds of a day: each field is cut, never rounded up.
    void timeText_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00:00";
        QTest::newRow("just under a second") << 999.0 << "00:00:00";
        QTest::newRow("just under a minute") << 59999.0 << "00:00:59";
        QTest::newRow("just under an hour") << 3599999.0 << "00:59:59";
        QTest::newRow("one minute") << 60000.0 << "00:01:00";
        // 3723004 ms = 3600000 + 2 * 60000 + 3 * 1000 + 4, and the last 4 ms are cut.
        QTest::newRow("hours, minutes and seconds") << 3723004.0 << "01:02:03";
        QTest::newRow("just under a day") << 86399999.0 << "23:59:59";
        QTest::newRow("a day") << 86400000.0 << "00:00:00";
        // 31536000000 ms are exactly 365 days, which vanish from the text and leave 3723000 ms.
        QTest::newRow("a year and a bit") << 31536000000.0 + 3723000 << "01:02:03";
    }
    void timeText()
    {
        QFETCH(double, ms);
        QFETCH(QString, text);
        CountdownBar bar;
        bar.SetPosition(ms);
        QCOMPARE(bar.ShownText(), text);
        // The same time is now given as a duration with nothing elapsed, so the time left equals
        // ms and the text must match apart from the dash.
        bar.SetDuration(ms);
        bar.SetPosition(0);
        bar.SetDecCount(true);
        QCOMPARE(bar.ShownText(), QStringLiteral("- ") + text);
    }

    // Band colour and text colour under XOR, on a row without text and inside the text.
    void xorColours_data()
    {
        // The band is the background XOR the progress colour, or XOR its inverse with negative
        // set. Navy on white gives 0xFFFFFF ^ 0x000080 = 0xFFFF7F, and with negative 0xFFFFFF ^
        // 0xFFFF7F = 0x000080, navy itself. The text has the progress colour, so under the band it
        // always turns black, or white with negative.
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("progress");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<QRgb>("band");
        QTest::addColumn<QRgb>("textInBand");

        QTest::newRow("navy, negative, on white") << QColor(White) << QColor(Navy) << true << Navy << White;
        QTest::newRow("navy on white") << QColor(White) << QColor(Navy) << false << qRgb(255, 255, 127) << Black;
        QTest::newRow("red, negative, on white") << QColor(White) << QColor(Red) << true << Red << White;
        QTest::newRow("red on white") << QColor(White) << QColor(Red) << false << Cyan << Black;
        QTest::newRow("red on dark blue")
            << QColor(0x20, 0x40, 0x60) << QColor(Red) << false << qRgb(0xDF, 0x40, 0x60) << Black;
        QTest::newRow("red, negative, on dark blue")
            << QColor(0x20, 0x40, 0x60) << QColor(Red) << true << qRgb(0x20, 0xBF, 0x9F) << White;
    }
    void xorColours()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, progress);
        QFETCH(bool, negative);
        QFETCH(QRgb, band);
        QFETCH(QRgb, textInBand);

        Bar b(79);
        b.bar->SetColor(color);
        b.bar->SetProgressColor(progress);
        b.bar->SetNegative(negative);
        b.bar->SetDuration(60000);
        b.bar->SetPosition(15000);
        b.bar->SetDecCount(true); // band over columns 20 to 78, text across the middle
        const QImage image = b.bar->Render();
        const QRgb background = color.rgb();
        const QRgb text = progress.rgb();

        // Column 19 is the last one before the band. Column 77 is the last one inside the frame,
        // because column 78 of this 79 pixel bar is its right edge.
        QCOMPARE(image.pixel(19, 1), background);
        QCOMPARE(image.pixel(20, 1), band);
        QCOMPARE(image.pixel(77, 1), band);
        // Text on both sides of the band's edge: plain text left of column 20, XORed text right of it.
        int plainText = 0;
        int bandText = 0;
        for (int y = 1; y < image.height() - 1; ++y) {
            for (int x = 1; x < image.width() - 1; ++x) {
                // pixel() reports an RGB32 image as opaque whatever its top byte holds, so the
                // stored bytes are read directly as well further down.
                const QRgb p = image.pixel(x, y);
                if (x < 20) {
                    QVERIFY2(p == background || p == text, qPrintable(At(x, y)));
                    plainText += p == text;
                } else {
                    QVERIFY2(p == band || p == textInBand, qPrintable(At(x, y)));
                    bandText += p == textInBand;
                }
                // Opaque in the image's own storage, XOR included.
                QVERIFY((reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] >> 24) == 0xFF);
            }
        }
        // Both counts must be above zero, or the text would not have crossed the band's edge and
        // one of the two colours would have gone unchecked.
        QVERIFY(plainText > 0);
        QVERIFY(bandText > 0);
        VerifyFrame(image);
    }

    // The text sits centred in its measured cell: X = Width div 2 - text width div 2, likewise Y.
    void textIsCentred()
    {
        Bar b(120);
        // The duration stays 0, so there is no band and all the text is plain red on white.
        b.bar->SetPosition(45000);
        const QImage image = b.bar->Render();
        QFont font = b.bar->font();
        // The metrics are taken without antialiasing and for the image as device, so that the
        // measured cell matches text drawn into that image.
        font.setStyleStrategy(QFont::NoAntialias);
        const QFontMetrics metrics(font, &image);
        const QString text = b.bar->ShownText();
        // Two separate integer divisions, which is not the same as halving the difference: for a
        // text 51 wide, 60 - 25 = 35, whereas (120 - 51) / 2 would be 34.
        const int cellX = 120 / 2 - metrics.horizontalAdvance(text) / 2;
        const int cellY = 21 / 2 - metrics.height() / 2;
        const QRect cell(cellX, cellY, metrics.horizontalAdvance(text), metrics.height());

        // Grows from a null rectangle to the smallest one around all red pixels, as uniting with a
        // null rectangle gives the other one.
        QRect inked;
        for (int y = 1; y < 20; ++y)
            for (int x = 1; x < 119; ++x)
                if (image.pixel(x, y) == Red)
                    inked |= QRect(x, y, 1, 1);
        QVERIFY(!inked.isEmpty());
        QVERIFY2(cell.contains(inked), qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                                                      .arg(inked.x())
                                                      .arg(inked.y())
                                                      .arg(inked.width())
                                                      .arg(inked.height())));
        // Only side bearings separate the ink from the cell's edges.
        QVERIFY(inked.left() - cell.left() <= 2);
        // QRect's right() is the last column inside the rectangle for both operands, so their
        // difference is the number of empty columns.
        QVERIFY(cell.right() - inked.right() <= 2);
        // Nothing but text colour and background: no antialiasing shades.
        QCOMPARE(CountPixels(image, Red) + CountPixels(image, White), 118 * 19);
    }

    void frameOverBandAndText()
    {
        Bar b(30, 12);
        b.bar->SetDuration(1000);
        b.bar->SetPosition(1000); // full band under the frame
        // On black the red band is plain red, so a spot where the frame did not cover it would
        // show at once.
        b.bar->SetColor(Qt::black);
        VerifyFrame(b.bar->Render());
    }

    // Degenerate sizes and values draw without failing.
    void badSizesAndValues_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("position");
        QTest::newRow("zero width") << QSize(0, 21) << 60000.0 << 1000.0;
        QTest::newRow("zero height") << QSize(40, 0) << 60000.0 << 1000.0;
        QTest::newRow("one pixel") << QSize(1, 1) << 60000.0 << 1000.0;
        QTest::newRow("text wider than the bar") << QSize(8, 21) << 60000.0 << 1000.0;
        QTest::newRow("huge position") << QSize(40, 21) << 60000.0 << 1e300;
        // Position over duration is 1e300 here, far beyond the range of an int, so the band's
        // width must be limited before it is converted.
        QTest::newRow("tiny duration") << QSize(40, 21) << 1e-300 << 1.0;
        // Both a quotient and a difference of two infinities are NaN.
        QTest::newRow("infinite duration") << QSize(40, 21) << Inf << Inf;
        // 1e308 - -1e308 overflows to infinity when the time left is worked out.
        QTest::newRow("huge duration, huge negative position") << QSize(40, 21) << 1e308 << -1e308;
    }
    void badSizesAndValues()
    {
        QFETCH(QSize, size);
        QFETCH(double, duration);
        QFETCH(double, position);
        // Counting down works with the time left and counting up with the position, so each bad
        // value is tried both ways.
        for (const bool decCount : {false, true}) {
            Bar b(size.width(), size.height());
            b.bar->SetDuration(duration);
            b.bar->SetPosition(position);
            b.bar->SetDecCount(decCount);
            const QImage image = b.bar->Render();
            // An empty size has to give a null image, and any other size an image of exactly that
            // size with an intact frame.
            QCOMPARE(image.isNull(), size.isEmpty());
            if (!image.isNull())
                QCOMPARE(image.size(), size);
            if (!image.isNull())
                VerifyFrame(image);
            QVERIFY(!b.bar->grab().isNull() || size.isEmpty());
        }
    }

    // The off-screen image follows the control's size at each paint.
    void resizedAtEachPaint()
    {
        Bar b(50);
        QCOMPARE(b.bar->Render().size(), QSize(50, 21));
        // Nothing is shown or painted in between: Render() has to pick up the new size by itself.
        b.bar->resize(70, 15);
        const QImage image = b.bar->Render();
        QCOMPARE(image.size(), QSize(70, 15));
        VerifyFrame(image);
    }

    // The bar tells once when it comes into sight and once when it leaves it, however it does: with its window,
    // by itself, minimised, or destroyed in sight.
    void tellsWhenItShows()
    {
        Bar b(50);
        QSignalSpy shown(b.bar, &CountdownBar::shownChanged);
        // Hands over the values reported since the last call and clears them, so each comparison
        // below sees just the effect of the steps directly before it. An unwanted second report
        // makes the list too long.
        const auto seen = [&shown] {
            QList<bool> values;
            for (const QList<QVariant>& signal : shown)
                values.append(signal.at(0).toBool());
            shown.clear();
            return values;
        };
        b.parent.show();
        QCOMPARE(seen(), QList<bool>{true});
        // Hiding the window afterwards must add nothing, as the bar is already out of sight.
        b.bar->hide();
        b.parent.hide();
        QCOMPARE(seen(), QList<bool>{false});
        // The bar was hidden by itself and stays hidden when its window returns, so there is
        // nothing to report.
        b.parent.show();
        QCOMPARE(seen(), QList<bool>{});
        b.bar->show();
        QCOMPARE(seen(), QList<bool>{true});
        // Qt still calls the widgets of a minimised window visible, so isVisible() alone would not
        // reveal this change.
        b.parent.showMinimized();
        QCOMPARE(seen(), QList<bool>{false});
        // Hidden to the tray while minimised: still out of sight, no second report.
        b.parent.hide();
        QCOMPARE(seen(), QList<bool>{});
        b.parent.showNormal();
        QCOMPARE(seen(), QList<bool>{true});
        // The last report has to be sent during destruction, while the spy is still connected.
        delete b.bar;
        QCOMPARE(seen(), QList<bool>{false});
    }
};

QTEST_MAIN(tst_CountdownBar)
#include "tst_CountdownBar.moc"
