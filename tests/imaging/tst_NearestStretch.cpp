/*
 * Checks nearest-neighbour scaling from the index rule up to whole images. SourceIndex maps the
 * centre of a destination pixel to the source pixel under it, SourceIndexes gives that for a full
 * row or column, and Draw samples by the same rule on both axes. Draw clips to the target but
 * still scales by the whole rectangle. The expected images are tiny and written out pixel by
 * pixel, so a shifted or blended sample shows at once.
 */
#include "imaging/NearestStretch.h"

#include <QTest>

#include <algorithm>

namespace {

// The four letters differ from each other and from the grey, and three of them use one channel
// each, so swapped channels or a mix of two neighbours would match none of them.
const QRgb Grey = 0xFF808080;
const QRgb A = 0xFF110000;
const QRgb B = 0xFF002200;
const QRgb C = 0xFF000033;
const QRgb D = 0xFF444444;

QImage Filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Rows of pixels, top first.
QImage Rows(const QList<QList<QRgb>>& rows)
{
    // The width comes from the first row, so there must be at least one row and no later one may
    // be shorter.
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x]);
    return image;
}

} // namespace

class tst_NearestStretch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected values follow (2 * dest + 1) * sourceSize / (2 * destSize), cut to a whole
    // number. For the last of 4 onto 4 this is 7 * 4 / 8 = 3.5, so 3.
    void sourceIndex_data()
    {
        QTest::addColumn<int>("dest");
        QTest::addColumn<int>("destSize");
        QTest::addColumn<int>("sourceSize");
        QTest::addColumn<int>("expected");
        QTest::newRow("equal, first") << 0 << 4 << 4 << 0;
        QTest::newRow("equal, last") << 3 << 4 << 4 << 3;
        // 2 -> 5: centres 0.2 0.6 1.0 1.4 1.8
        QTest::newRow("enlarge 2 to 5, 0") << 0 << 5 << 2 << 0;
        QTest::newRow("enlarge 2 to 5, 1") << 1 << 5 << 2 << 0;
        // 5 * 2 / 10 is exactly 1: a centre lying on the border of two source pixels takes the
        // right one.
        QTest::newRow("enlarge 2 to 5, 2 (centre on the edge)") << 2 << 5 << 2 << 1;
        QTest::newRow("enlarge 2 to 5, 4") << 4 << 5 << 2 << 1;
        QTest::newRow("enlarge 1 to 3") << 2 << 3 << 1 << 0;
        // 10 -> 3: centres 1.67 5 8.33
        QTest::newRow("shrink 10 to 3, 0") << 0 << 3 << 10 << 1;
        QTest::newRow("shrink 10 to 3, 1") << 1 << 3 << 10 << 5;
        QTest::newRow("shrink 10 to 3, 2") << 2 << 3 << 10 << 8;
        QTest::newRow("shrink 4 to 2") << 1 << 2 << 4 << 3;
        QTest::newRow("shrink to one pixel") << 0 << 1 << 7 << 3;
        // 3839 * 6000 / 3840 is 5998.4: when shrinking, the last destination pixel does not reach
        // the last source pixel, 5999.
        QTest::newRow("screen-sized") << 1919 << 1920 << 6000 << 5998;
        // Doubling this index already exceeds 32 bits, and its product with the source size stays
        // just below 2^63, so the rule needs 64-bit arithmetic and no more.
        QTest::newRow("largest sizes, no overflow") << 2147483646 << 2147483647 << 2147483647 << 2147483646;
        // The formula gives 21 * 2 / 10 = 4, which is cut to the last source index, 1.
        QTest::newRow("beyond the end is clamped") << 10 << 5 << 2 << 1;
        QTest::newRow("negative is clamped") << -3 << 5 << 2 << 0;
        // The formula would divide by zero here, so this case needs its own answer.
        QTest::newRow("empty destination") << 0 << 0 << 5 << 0;
        // The 0 is only a filler, as the source has no pixel 0; whoever reads pixels with it must
        // rule out an empty source first.
        QTest::newRow("empty source") << 0 << 5 << 0 << 0;
    }
    void sourceIndex()
    {
        QFETCH(int, dest);
        QFETCH(int, destSize);
        QFETCH(int, sourceSize);
        QFETCH(int, expected);
        QCOMPARE(NearestStretch::SourceIndex(dest, destSize, sourceSize), expected);
    }

    // The indexes of every destination pixel at once, as the sampling decoders take them.
    void sourceIndexes_data()
    {
        QTest::addColumn<int>("destCount");
        QTest::addColumn<int>("sourceCount");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("equal") << 4 << 4 << QVector<int>{0, 1, 2, 3};
        // Two zeros and three ones: the middle centre falls on the border and goes right, so the
        // repeats are uneven.
        QTest::newRow("enlarge 2 to 5") << 5 << 2 << QVector<int>{0, 0, 1, 1, 1};
        QTest::newRow("shrink 10 to 3") << 3 << 10 << QVector<int>{1, 5, 8};
        QTest::newRow("shrink to one pixel") << 1 << 7 << QVector<int>{3};
        QTest::newRow("empty destination") << 0 << 5 << QVector<int>{};
        // A negative count is treated like zero and must not reach the container as a size.
        QTest::newRow("negative destination") << -2 << 5 << QVector<int>{};
        // The list keeps its full length even without a source, filled with the same zeros as the
        // single-pixel call gives.
        QTest::newRow("empty source") << 3 << 0 << QVector<int>{0, 0, 0};
    }
    void sourceIndexes()
    {
        QFETCH(int, destCount);
        QFETCH(int, sourceCount);
        QFETCH(QVector<int>, expected);
        QCOMPARE(NearestStretch::SourceIndexes(destCount, sourceCount), expected);
    }

    // Entry by entry the single-pixel rule, and never decreasing: rows handed to a sampling decoder must not go
    // back.
    void sourceIndexesFollowSourceIndex()
    {
        // The pairs cover shrinking, enlarging (48 to 333) and equal sizes.
        for (const auto& [dest, source] :
             {std::pair{1920, 6000}, std::pair{1080, 4000}, std::pair{333, 48}, std::pair{56, 1200}, std::pair{7, 7}}) {
            const QVector<int> indexes = NearestStretch::SourceIndexes(dest, source);
            // Compared first, because the loop indexes the list up to dest.
            QCOMPARE(indexes.size(), dest);
            for (int i = 0; i < dest; ++i)
                QCOMPARE(indexes[i], NearestStretch::SourceIndex(i, dest, source));
            // Equal neighbours count as sorted, which enlarging needs, as it repeats indexes.
            QVERIFY(std::is_sorted(indexes.cbegin(), indexes.cend()));
        }
    }

    void draw_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QImage>("expected");
        // A one-letter name keeps the pixel grids below aligned and readable.
        const QRgb G = Grey;
        QTest::newRow("enlarge 2 x 2 to 4 x 4 inside") << QRect(1, 1, 4, 4)
                                                       << Rows({{G, G, G, G, G, G},
                                                                {G, A, A, B, B, G},
                                                                {G, A, A, B, B, G},
                                                                {G, C, C, D, D, G},
                                                                {G, C, C, D, D, G},
                                                                {G, G, G, G, G, G}});
        // The three centres lie at 0.33, 1.0 and 1.67, so the columns come from source 0, 1 and 1.
        QTest::newRow("enlarge 2 x 2 to 3 x 2, repeats the right column") << QRect(0, 0, 3, 2)
                                                                          << Rows({{A, B, B, G, G, G},
                                                                                   {C, D, D, G, G, G},
                                                                                   {G, G, G, G, G, G},
                                                                                   {G, G, G, G, G, G},
                                                                                   {G, G, G, G, G, G},
                                                                                   {G, G, G, G, G, G}});
        // The visible pixels are offsets 2 and 3 of the 4 x 4 rectangle, and both map to source 1,
        // hence only D. Scaling to the visible 2 x 2 part instead would draw all four colours.
        QTest::newRow("clipped at the top left") << QRect(-2, -2, 4, 4)
                                                 << Rows({{D, D, G, G, G, G},
                                                          {D, D, G, G, G, G},
                                                          {G, G, G, G, G, G},
                                                          {G, G, G, G, G, G},
                                                          {G, G, G, G, G, G},
                                                          {G, G, G, G, G, G}});
        // Only offsets 0 and 1 across and 0 down are inside the target, and all of them map to the
        // first source pixel.
        QTest::newRow("clipped at the bottom right") << QRect(4, 5, 4, 4)
                                                     << Rows({{G, G, G, G, G, G},
                                                              {G, G, G, G, G, G},
                                                              {G, G, G, G, G, G},
                                                              {G, G, G, G, G, G},
                                                              {G, G, G, G, G, G},
                                                              {G, G, G, G, A, A}});
        // The centre of the single pixel is at 1.0 on both axes, which picks the bottom right
        // colour.
        QTest::newRow("shrink to one pixel") << QRect(2, 3, 1, 1)
                                             << Rows({{G, G, G, G, G, G},
                                                      {G, G, G, G, G, G},
                                                      {G, G, G, G, G, G},
                                                      {G, G, D, G, G, G},
                                                      {G, G, G, G, G, G},
                                                      {G, G, G, G, G, G}});
        const QImage untouched = Filled(6, 6, Grey);
        QTest::newRow("empty rect") << QRect(1, 1, 0, 3) << untouched;
        // A QRect from these corners has a width and height of -2, which must draw nothing and not
        // run a loop backwards.
        QTest::newRow("inverted rect") << QRect(QPoint(4, 4), QPoint(1, 1)) << untouched;
        // Column 6 is the first one past a target 6 pixels wide.
        QTest::newRow("wholly outside") << QRect(6, 0, 3, 3) << untouched;
    }
    void draw()
    {
        QFETCH(QRect, rect);
        QFETCH(QImage, expected);
        QImage target = Filled(6, 6, Grey);
        NearestStretch::Draw(target, rect, Rows({{A, B}, {C, D}}));
        QCOMPARE(target, expected);
    }

    // Shrinking drops whole pixels: 4 -> 2 keeps the second and the fourth, no blending.
    void shrinkDropsPixels()
    {
        QImage target = Filled(2, 1, Grey);
        // The centres fall at 1 and 3, on the borders of the source pixels, so the right-hand one
        // is taken each time.
        NearestStretch::Draw(target, QRect(0, 0, 2, 1), Rows({{A, B, C, D}}));
        QCOMPARE(target, Rows({{B, D}}));
    }

    // A source in another pixel format is drawn with the same colours.
    void otherSourceFormat()
    {
        QImage target = Filled(4, 2, Grey);
        // This format has three bytes per pixel, and its two-pixel row is padded from six bytes to
        // eight, so reading it as 32-bit pixels would give wrong colours.
        const QImage source = Rows({{A, B}}).convertToFormat(QImage::Format_RGB888);
        NearestStretch::Draw(target, QRect(0, 0, 4, 2), source);
        QCOMPARE(target, Rows({{A, A, B, B}, {A, A, B, B}}));
    }

    // A target that is not 32 bits per pixel takes the same samples.
    void otherTargetFormat()
    {
        QImage target = Filled(3, 1, Grey).convertToFormat(QImage::Format_RGB888);
        // Starts at column 1, so the first pixel also shows that nothing is written left of the
        // rectangle.
        NearestStretch::Draw(target, QRect(1, 0, 2, 1), Rows({{A, B, C, D}}));
        QCOMPARE(target.convertToFormat(QImage::Format_RGB32), Rows({{Grey, B, D}}));
    }

    void emptySource()
    {
        QImage target = Filled(3, 3, Grey);
        // A null image has no pixels, while the index rule would still answer 0, so the draw has
        // to stop before it samples.
        NearestStretch::Draw(target, QRect(0, 0, 3, 3), QImage());
        QCOMPARE(target, Filled(3, 3, Grey));
    }
};

// No GUI application is needed, as QImage works in memory without one.
QTEST_GUILESS_MAIN(tst_NearestStretch)
#include "tst_NearestStretch.moc"
