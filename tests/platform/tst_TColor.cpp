/*
 * Checks the conversion between colour numbers that hold red in the low byte and Qt's colours, in
 * both directions, and that system colour numbers are looked up in the application's palette.
 */
#include "platform/TColor.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

class tst_TColor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainColours_data()
    {
        QTest::addColumn<quint32>("color");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("black") << quint32(clBlack) << QColor(0, 0, 0);
        QTest::newRow("white") << quint32(clWhite) << QColor(255, 255, 255);
        QTest::newRow("red is the low byte") << quint32(clRed) << QColor(255, 0, 0);
        QTest::newRow("navy") << quint32(clNavy) << QColor(0, 0, 128);
        QTest::newRow("blue is the third byte") << quint32(clBlue) << QColor(0, 0, 255);
        QTest::newRow("grey") << quint32(clGray) << QColor(128, 128, 128);
        // Three different bytes show any swap: 0x56 is red, 0x34 green and 0x12 blue.
        QTest::newRow("mixed") << quint32(0x123456) << QColor(0x56, 0x34, 0x12);
    }
    void plainColours()
    {
        QFETCH(quint32, color);
        QFETCH(QColor, expected);
        QCOMPARE(ToQColor(color), expected);
        QCOMPARE(ToQRgb(color), expected.rgb());
        QCOMPARE(FromQColor(expected), color);
    }

    void systemColoursFollowThePalette()
    {
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Button, QColor(10, 20, 30));
        palette.setColor(QPalette::Highlight, QColor(40, 50, 60));
        // Has to come before the conversions, which read the palette the application has at that
        // moment.
        QGuiApplication::setPalette(palette);
        QCOMPARE(ToQColor(clBtnFace), QColor(10, 20, 30));
        QCOMPARE(ToQColor(clHighlight), QColor(40, 50, 60));
        QCOMPARE(ToQColor(clSystemColor | 0xFFFF), QColor(0, 0, 0)); // no such index
    }
};

// The palette belongs to a GUI application, so the variant without one would not do.
QTEST_MAIN(tst_TColor)
#include "tst_TColor.moc"
