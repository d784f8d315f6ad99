/*
 * Draws a frame with DrawShadeFrame into a 12 x 9 image and compares each pixel with the colour
 * that a small model, Expected, works out for the same rectangle. The model takes exclusive right
 * and bottom edges, so the test converts the QRect of each data row first. A second test pins
 * corner pixels by literal coordinates, so that the corner rules do not rest on the model alone.
 */
#include "controls/ShadeFrame.h"

#include <QPainter>
#include <QTest>

namespace {

const QRgb Fill = qRgb(1, 2, 3);
const QRgb Grey = qRgb(128, 128, 128);
const QRgb White = qRgb(255, 255, 255);

// What a frame on (l, t, r, b), right and bottom exclusive, leaves at (x, y).
QRgb Expected(int x, int y, int l, int t, int r, int b)
{
    if (x < l || x >= r || y < t || y >= b)
        return Fill;
    // The right column and bottom row win over the left and top: on (4, 4, 6, 6) only (4, 4) stays
    // grey. A frame one column wide is therefore all white.
    if (x == r - 1 || y == b - 1)
        return White;
    if (x == l || y == t)
        return Grey;
    return Fill;
}

} // namespace

class tst_ShadeFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pixels_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::newRow("whole image") << QRect(0, 0, 12, 9);
        QTest::newRow("inside") << QRect(2, 3, 5, 4);
        QTest::newRow("two by two") << QRect(4, 4, 2, 2);
        QTest::newRow("one column") << QRect(3, 1, 1, 5);
        QTest::newRow("one row") << QRect(1, 6, 7, 1);
        QTest::newRow("past the right and bottom") << QRect(8, 5, 10, 10);
        // Here r = 3 and b = 3, so only the white lines at x = 2 and y = 2 cross the image; the
        // grey ones fall outside.
        QTest::newRow("past the left and top") << QRect(-3, -2, 6, 5);
        QTest::newRow("empty") << QRect(3, 3, 0, 4);
    }
    void pixels()
    {
        QFETCH(QRect, rect);
        const int l = rect.left();
        const int t = rect.top();
        // QRect::right() is left + width - 1, so the exclusive edge comes from the width; an empty
        // rectangle gives r == l and matches no pixel.
        const int r = l + rect.width();
        const int b = t + rect.height();

        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
            QImage image(12, 9, format);
            image.fill(Fill);
            {
                QPainter painter(&image);
                // The frame replaces the pixels whatever the painter was set to.
                painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                DrawShadeFrame(painter, rect, QColor(Grey), QColor(White));
            }
            for (int y = 0; y < 9; ++y) {
                for (int x = 0; x < 12; ++x) {
                    const QRgb expected = Expected(x, y, l, t, r, b);
                    QVERIFY2(image.pixel(x, y) == expected,
                             qPrintable(QStringLiteral("format %1, %2,%3").arg(format).arg(x).arg(y)));
                    // Opaque pixels in the image's own storage, not only through pixel().
                    QCOMPARE(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] >> 24, 0xFFu);
                }
            }
        }
    }

    void cornersOfAFrame()
    {
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Fill);
        {
            QPainter painter(&image);
            DrawShadeFrame(painter, image.rect(), QColor(Grey), QColor(White));
        }
        QCOMPARE(image.pixel(0, 0), Grey);
        QCOMPARE(image.pixel(4, 0), Grey);
        QCOMPARE(image.pixel(5, 0), White); // top right belongs to the right column
        QCOMPARE(image.pixel(0, 2), Grey);
        QCOMPARE(image.pixel(0, 3), White); // bottom left belongs to the bottom row
        QCOMPARE(image.pixel(5, 3), White);
        QCOMPARE(image.pixel(1, 1), Fill);
    }
};

QTEST_MAIN(tst_ShadeFrame)
#include "tst_ShadeFrame.moc"
