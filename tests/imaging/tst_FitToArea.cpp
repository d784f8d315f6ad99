/*
 * Checks the arithmetic that fits a picture into an area while keeping its proportions, and the
 * rounding of the scale factor to 40 significant bits that this arithmetic rests on. The expected
 * sizes are whole pixels rounded down, so a factor stored slightly below its true quotient costs a
 * pixel. The first test shows that effect in final sizes, the later ones show it in the rounded
 * factors themselves. A change to the rounding therefore tends to break both groups together.
 */
#include "imaging/FitToArea.h"

#include <QTest>

#include <cmath>
#include <limits>

class tst_FitToArea : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fit_data()
    {
        // The rows follow from one factor applied to both sides. For 1280 x 1024 the width factor
        // 1024 / 1280 = 0.8 gives a height of 819, more than 768, so the height decides: 768 /
        // 1024 = 0.75 gives 960 x 768.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("areaWidth");
        QTest::addColumn<int>("areaHeight");
        QTest::addColumn<QSize>("expected");

        // A 1024 x 768 screen or picture area.
        QTest::newRow("1920x1080 in 1024x768") << 1920 << 1080 << 1024 << 768 << QSize(1024, 576);
        QTest::newRow("600x800 in 1024x768") << 600 << 800 << 1024 << 768 << QSize(576, 768);
        QTest::newRow("500x500 square goes by height, enlarged") << 500 << 500 << 1024 << 768 << QSize(768, 768);
        QTest::newRow("1280x1024 height too tall, refit") << 1280 << 1024 << 1024 << 768 << QSize(960, 768);
        QTest::newRow("1000x900 height too tall, refit") << 1000 << 900 << 1024 << 768 << QSize(853, 768);
        QTest::newRow("2048x1536 exact half") << 2048 << 1536 << 1024 << 768 << QSize(1024, 768);
        // The factor 1024 / 4000 = 0.256 is stored a little too small, so 4000 times it is just
        // under 1024 and 3000 times it just under 768. Rounding down gives 1023 x 767, not the
        // 1024 x 768 of exact arithmetic.
        QTest::newRow("4000x3000 factor just below 0.256") << 4000 << 3000 << 1024 << 768 << QSize(1023, 767);
        QTest::newRow("1x1 enlarged") << 1 << 1 << 1024 << 768 << QSize(768, 768);
        QTest::newRow("5x3 factor 204.8") << 5 << 3 << 1024 << 768 << QSize(1024, 614);

        // A 1920 x 1080 screen.
        QTest::newRow("800x600 factor just below 1.8") << 800 << 600 << 1920 << 1080 << QSize(1439, 1079);
        QTest::newRow("3000x2000 factor just below 0.54") << 3000 << 2000 << 1920 << 1080 << QSize(1619, 1079);
        // 1080 / 1920 = 0.5625 is exact in binary, so the height reaches the full 1080. The width
        // is 607.5, which is rounded down to 607.
        QTest::newRow("1080x1920 portrait 0.5625") << 1080 << 1920 << 1920 << 1080 << QSize(607, 1080);

        // Degenerate sizes.
        QTest::newRow("zero width picture") << 0 << 100 << 1024 << 768 << QSize(0, 0);
        QTest::newRow("zero height picture") << 100 << 0 << 1024 << 768 << QSize(0, 0);
        QTest::newRow("negative picture") << -4 << 3 << 1024 << 768 << QSize(0, 0);
        QTest::newRow("zero area") << 640 << 480 << 0 << 0 << QSize(0, 0);
        QTest::newRow("zero area width, portrait") << 480 << 640 << 0 << 768 << QSize(0, 0);
        // The factor is 1024 / 2^30 = 2^-20, which leaves a height far below one pixel. The result
        // keeps the 0 and is not raised to 1.
        QTest::newRow("huge picture in small area") << 1073741824 << 1 << 1024 << 768 << QSize(1024, 0);
    }
    void fit()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, areaWidth);
        QFETCH(int, areaHeight);
        QFETCH(QSize, expected);
        QCOMPARE(FitToArea(width, height, areaWidth, areaHeight), expected);
    }

    void roundToReal48_data()
    {
        QTest::addColumn<long double>("value");
        QTest::addColumn<long double>("expected");
        const long double ulpAtOne = std::ldexp(1.0L, -39); // the 40th significant bit of values in [1, 2)

        QTest::newRow("zero") << 0.0L << 0.0L;
        QTest::newRow("one half exact") << 0.5L << 0.5L;
        QTest::newRow("0.5625 exact") << 0.5625L << 0.5625L;
        QTest::newRow("1024 exact") << 1024.0L << 1024.0L;
        QTest::newRow("40 bits exact") << 1.0L + ulpAtOne << 1.0L + ulpAtOne;
        // This value lies halfway between 1 and the next 40-bit value. Rounding halves to even
        // would give 1, so this row tells the two rules apart; the upper tie below gives the same
        // result under both.
        QTest::newRow("tie rounds away from zero") << 1.0L + ulpAtOne / 2 << 1.0L + ulpAtOne;
        QTest::newRow("negative tie rounds away from zero") << -(1.0L + ulpAtOne / 2) << -(1.0L + ulpAtOne);
        QTest::newRow("upper tie rounds away from zero") << 1.0L + ulpAtOne * 1.5L << 1.0L + 2 * ulpAtOne;
        QTest::newRow("below tie rounds down") << 1.0L + ulpAtOne / 2 - ulpAtOne / 1024 << 1.0L;
        QTest::newRow("above tie rounds up") << 1.0L + ulpAtOne / 2 + ulpAtOne / 1024 << 1.0L + ulpAtOne;
        // 0.256 * 2^41 = 562949953421.312...: the kept value is 562949953421 / 2^41, just below 0.256.
        QTest::newRow("0.256 lands below") << 0.256L << std::ldexp(562949953421.0L, -41);
        // 1.8 * 2^39 = 989560464998.4: kept 989560464998 / 2^39.
        QTest::newRow("1.8 lands below") << 1.8L << std::ldexp(989560464998.0L, -39);
        // 204.8 * 2^32 = 879609302220.8: kept 879609302221 / 2^32, just above.
        QTest::newRow("204.8 lands above") << 204.8L << std::ldexp(879609302221.0L, -32);
        QTest::newRow("smallest real48") << std::ldexp(1.0L, -128) << std::ldexp(1.0L, -128);
        QTest::newRow("tiny underflows to zero") << std::ldexp(1.0L, -140) << 0.0L;
        QTest::newRow("huge overflows to infinity")
            << std::ldexp(1.0L, 130) << std::numeric_limits<long double>::infinity();
        QTest::newRow("negative huge overflows to -infinity")
            << -std::ldexp(1.0L, 130) << -std::numeric_limits<long double>::infinity();
    }
    void roundToReal48()
    {
        QFETCH(long double, value);
        QFETCH(long double, expected);
        const long double result = RoundToReal48(value);
        // Exact comparison: QCOMPARE would go through double and hide the low bits.
        QVERIFY2(
            result == expected,
            qPrintable(QStringLiteral("%1 != %2").arg(double(result), 0, 'g', 17).arg(double(expected), 0, 'g', 17)));
        // Zero and minus zero compare as equal, so the sign needs a check of its own.
        QCOMPARE(std::signbit(result), std::signbit(expected));
    }

    // These cases stand outside the table because a NaN is not equal even to itself and would fail
    // the comparison there. A negative value too small to keep has to become minus zero.
    void roundToReal48KeepsSignOfZeroAndNaN()
    {
        QVERIFY(std::signbit(RoundToReal48(-0.0L)));
        QVERIFY(std::signbit(RoundToReal48(-std::ldexp(1.0L, -140))));
        QVERIFY(std::isnan(RoundToReal48(std::numeric_limits<long double>::quiet_NaN())));
    }

    void factorBelowQuotientStaysBelow()
    {
        // The stored factors of the one-pixel-short cases lie strictly below their quotients, and those of
        // exact quotients are the quotients themselves.
        QVERIFY(RoundToReal48(1024.0L / 4000.0L) < 1024.0L / 4000.0L);
        QVERIFY(RoundToReal48(1080.0L / 600.0L) < 1080.0L / 600.0L);
        QVERIFY(RoundToReal48(1080.0L / 2000.0L) < 1080.0L / 2000.0L);
        // 0.5625 is 9/16 and needs only a few bits, so rounding to 40 bits has nothing to cut off.
        QCOMPARE(double(RoundToReal48(1080.0L / 1920.0L)), 0.5625);
    }
};

QTEST_APPLESS_MAIN(tst_FitToArea)
#include "tst_FitToArea.moc"
