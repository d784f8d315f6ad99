/*
 * Checks the pictures painted by Artwork::Render through properties of their pixels instead of
 * stored reference images. countPixels sorts the pixels of an image by coverage and counts the red
 * ones, and the tests turn those counts into statements about covered area, crisp or smooth edges
 * and the red signs. The icon tests ask a QIcon for pixmaps and compare them with Render at the
 * same size, so what holds for a picture carries over to the icons that draw it.
 */
#include "ui/Artwork.h"

#include <QPixmap>
#include <QTest>

using Artwork::Picture;

// Test data columns store their values through Qt's meta-type system, so the enums are declared to
// it. The macro has to stand at global scope, hence before the anonymous namespace.
Q_DECLARE_METATYPE(Artwork::Picture)
Q_DECLARE_METATYPE(Artwork::GlyphKind)

namespace {

// Kept by hand: a picture added to the enum is covered by the loops below only once it is listed
// here, and it needs a name in pictureName too.
const Picture AllPictures[] = {Picture::Emblem,       Picture::Monitor, Picture::MonitorOff, Picture::Stopwatch,
                               Picture::StopwatchOff, Picture::Plus,    Picture::Cross,      Picture::ToolFolder};

const char* pictureName(Picture which)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a picture without a name.
    switch (which) {
    case Picture::Emblem:
        return "emblem";
    case Picture::Monitor:
        return "monitor";
    case Picture::MonitorOff:
        return "monitor off";
    case Picture::Stopwatch:
        return "stopwatch";
    case Picture::StopwatchOff:
        return "stopwatch off";
    case Picture::Plus:
        return "plus";
    case Picture::Cross:
        return "cross";
    case Picture::ToolFolder:
        return "tool folder";
    }
    return "?";
}

// A clearly red, mostly opaque pixel, as the prohibition sign and the red X are painted.
bool isRed(QRgb premultiplied)
{
    // Premultiplied channels are scaled down by alpha, so the limits apply only after undoing
    // that. Pure red at alpha 128 is stored with a red value of 128, which would miss the limit of
    // 180; unpremultiplied it is 255 again.
    const QRgb c = qUnpremultiply(premultiplied);
    return qAlpha(c) >= 128 && qRed(c) >= 180 && qGreen(c) <= 90 && qBlue(c) <= 90;
}

// The first three counts exclude each other and add up to the area of the image. Red is counted
// independently, so a red pixel also appears under opaque or partial.
struct PixelCount
{
    int transparent = 0;
    int opaque = 0;
    int partial = 0;
    int red = 0;
};

PixelCount countPixels(const QImage& image)
{
    PixelCount count;
    // Pixmaps may hand over their image in another format, while isRed expects premultiplied
    // values. The alpha value is the same either way.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                ++count.transparent;
            else if (alpha == 255)
                ++count.opaque;
            else
                ++count.partial;
            if (isRed(pixel))
                ++count.red;
        }
    }
    return count;
}

// A pixel counts as coloured when its strongest and weakest channels differ by more than 8, which
// leaves room for rounding in greys: (100, 104, 108) is still grey, (100, 104, 109) is not. Fully
// transparent pixels are ignored, and the pixel values are taken as premultiplied.
bool hasSaturatedColour(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = qUnpremultiply(image.pixel(x, y));
            if (qAlpha(c) > 0 &&
                qMax(qRed(c), qMax(qGreen(c), qBlue(c))) - qMin(qRed(c), qMin(qGreen(c), qBlue(c))) > 8)
                return true;
        }
    }
    return false;
}

} // namespace

// The program's pictures drawn by code at each size.
class tst_Artwork : public QObject
{
    Q_OBJECT

private slots:
    // Size 40 is added to the standard sizes to show that Render is not tied to that list.
    void everyPictureRendersAtEverySize_data()
    {
        QTest::addColumn<Picture>("which");
        QTest::addColumn<int>("size");
        for (Picture which : AllPictures) {
            for (int size : Artwork::StandardSizes)
                QTest::addRow("%s %d", pictureName(which), size) << which << size;
            QTest::addRow("%s 40 (not a standard size)", pictureName(which)) << which << 40;
        }
    }
    void everyPictureRendersAtEverySize()
    {
        QFETCH(Picture, which);
        QFETCH(int, size);
        const QImage image = Artwork::Render(which, size);
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
        const PixelCount count = countPixels(image);
        // Shares of the area are compared by multiplying, which avoids the rounding of an integer
        // division. At size 16 the area is 256, so at least 43 pixels must be covered (43 * 6 =
        // 258) and at least 26 must be transparent (26 * 10 = 260).
        const int area = size * size;
        // Drawn: a good part of the square is covered...
        QVERIFY2((count.opaque + count.partial) * 6 >= area, qPrintable(QString::number(count.opaque)));
        // Solid pixels must outnumber the half-covered ones, so a picture that is mostly blur or
        // translucent wash fails even if it covers enough of the square.
        QVERIFY(count.opaque > count.partial);
        // ...on a transparent background, the corners included.
        QVERIFY2(count.transparent * 10 >= area, qPrintable(QString::number(count.transparent)));
        for (QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
    }

    void smallSizesFollowThePixelGrid_data()
    {
        QTest::addColumn<Picture>("which");
        QTest::addColumn<int>("size");
        // The red signs are antialiased on purpose; everything else is whole pixels below 24.
        for (Picture which : {Picture::Emblem, Picture::Monitor, Picture::Stopwatch, Picture::Plus, Picture::Cross,
                              Picture::ToolFolder}) {
            QTest::addRow("%s 16", pictureName(which)) << which << 16;
            QTest::addRow("%s 22", pictureName(which)) << which << 22;
        }
    }
    void smallSizesFollowThePixelGrid()
    {
        QFETCH(Picture, which);
        QFETCH(int, size);
        // One partly covered pixel is enough to fail: at these sizes a shape placed off the grid
        // would show as a smeared edge.
        QCOMPARE(countPixels(Artwork::Render(which, size)).partial, 0);
    }

    void largeSizesAreSmooth()
    {
        // Antialiased edges above the small sizes: some pixels are partly covered.
        for (Picture which : AllPictures)
            QVERIFY2(countPixels(Artwork::Render(which, 64)).partial > 0, pictureName(which));
    }

    void redSignOnlyOnTheInactiveStates_data()
    {
        QTest::addColumn<Picture>("which");
        QTest::addColumn<bool>("red");
        for (Picture which : AllPictures)
            QTest::addRow("%s", pictureName(which))
                << which << (which == Picture::MonitorOff || which == Picture::StopwatchOff);
    }
    void redSignOnlyOnTheInactiveStates()
    {
        QFETCH(Picture, which);
        QFETCH(bool, red);
        for (int size : Artwork::StandardSizes) {
            // At size 16 a sign needs 13 red pixels, since 13 * 20 = 260 reaches the area of 256
            // and 12 * 20 = 240 does not. For the other pictures, Picture::Cross among them, a
            // single red pixel fails.
            const int redPixels = countPixels(Artwork::Render(which, size)).red;
            if (red) // the sign is large enough to be seen: at least a twentieth of the square
                QVERIFY2(redPixels * 20 >= size * size, qPrintable(QString::number(size)));
            else
                QVERIFY2(redPixels == 0, qPrintable(QString::number(size)));
        }
    }

    // Each row holds the two states of one icon, so the same checks serve both the tray and the
    // button.
    void stateIcons_data()
    {
        QTest::addColumn<QIcon>("active");
        QTest::addColumn<QIcon>("inactive");
        QTest::newRow("monitor (tray)") << Artwork::RotationStateIcon(true) << Artwork::RotationStateIcon(false);
        QTest::newRow("stopwatch (rotation button)")
            << Artwork::RotationButtonIcon(true) << Artwork::RotationButtonIcon(false);
    }
    void stateIcons()
    {
        QFETCH(QIcon, active);
        QFETCH(QIcon, inactive);
        QVERIFY(!active.isNull() && !inactive.isNull());
        for (int size : Artwork::StandardSizes) {
            const QImage on = active.pixmap(size, size).toImage();
            const QImage off = inactive.pixmap(size, size).toImage();
            QCOMPARE(on.size(), QSize(size, size));
            QCOMPARE(off.size(), QSize(size, size));
            QVERIFY(on != off);
            QCOMPARE(countPixels(on).red, 0);
            // Any red pixel will do here, because redSignOnlyOnTheInactiveStates already measures
            // how large the sign is.
            QVERIFY(countPixels(off).red > 0);
        }
    }

    void iconsDrawTheirPicture_data()
    {
        QTest::addColumn<QIcon>("icon");
        QTest::addColumn<Picture>("which");
        QTest::newRow("application") << Artwork::AppIcon() << Picture::Emblem;
        QTest::newRow("rotation running") << Artwork::RotationStateIcon(true) << Picture::Monitor;
        QTest::newRow("rotation resting") << Artwork::RotationStateIcon(false) << Picture::MonitorOff;
        QTest::newRow("button running") << Artwork::RotationButtonIcon(true) << Picture::Stopwatch;
        QTest::newRow("button resting") << Artwork::RotationButtonIcon(false) << Picture::StopwatchOff;
        QTest::newRow("Ajouter") << Artwork::Glyph(Artwork::GlyphKind::Add) << Picture::Plus;
        QTest::newRow("Supprimer") << Artwork::Glyph(Artwork::GlyphKind::Remove) << Picture::Cross;
        QTest::newRow("Options") << Artwork::Glyph(Artwork::GlyphKind::Options) << Picture::ToolFolder;
        QTest::newRow("plein écran") << Artwork::Glyph(Artwork::GlyphKind::FullScreen) << Picture::Monitor;
        QTest::newRow("A Propos") << Artwork::Glyph(Artwork::GlyphKind::About) << Picture::Emblem;
    }
    void iconsDrawTheirPicture()
    {
        QFETCH(QIcon, icon);
        QFETCH(Picture, which);
        for (int size : {16, 21, 48}) {
            // Comparing two QImages also compares their formats, so the pixmap's image is brought
            // to the premultiplied format before it is held against Render.
            const QImage fromIcon =
                icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(fromIcon, Artwork::Render(which, size));
        }
        // A wider request gets the square picture centred in it.
        const QImage wide = icon.pixmap(QSize(40, 16)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(wide.size(), QSize(40, 16));
        // The square is 16 wide in a width of 40, which leaves (40 - 16) / 2 = 12 columns on
        // either side.
        QCOMPARE(wide.copy(12, 0, 16, 16), Artwork::Render(which, 16));
        // The whole left margin, 12 * 16 = 192 pixels, must stay transparent, so the picture is
        // neither stretched nor painted over a background.
        QCOMPARE(countPixels(wide.copy(0, 0, 12, 16)).transparent, 12 * 16);
        // The icon reports the square it really draws, not the rectangle asked for, so that a
        // caller can lay it out by its true width.
        QCOMPARE(icon.actualSize(QSize(40, 16)), QSize(16, 16));
    }

    void disabledIconsAreGreyVersions()
    {
        for (Picture which : AllPictures) {
            const QIcon icon = Artwork::PictureIcon(which);
            const QImage normal = icon.pixmap(QSize(32, 32), QIcon::Normal).toImage();
            const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
            // A grey disabled picture proves something only if the normal one has colour, so that
            // is required first. Picture::Cross is exempt from this half of the check, but its
            // disabled version must be grey like the rest.
            QVERIFY2(hasSaturatedColour(normal) || which == Picture::Cross, pictureName(which));
            QVERIFY2(!hasSaturatedColour(disabled), pictureName(which));
            // Same outline: a pixel is drawn in one exactly when it is drawn in the other.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    QCOMPARE(qAlpha(normal.pixel(x, y)) == 0, qAlpha(disabled.pixel(x, y)) == 0);
        }
    }

    // The inner loop starts after the outer index, so each pair is compared once and no picture
    // with itself: 8 * 7 / 2 = 28 pairs at each size. The small size matters most, as there are
    // few pixels left there to tell two pictures apart.
    void picturesAreDistinct()
    {
        for (int size : {16, 64}) {
            for (size_t i = 0; i < std::size(AllPictures); ++i)
                for (size_t j = i + 1; j < std::size(AllPictures); ++j)
                    QVERIFY2(Artwork::Render(AllPictures[i], size) != Artwork::Render(AllPictures[j], size),
                             qPrintable(QStringLiteral("%1 / %2").arg(pictureName(AllPictures[i]),
                                                                      pictureName(AllPictures[j]))));
        }
    }

    // Zero and negative sizes must give a null image instead of an error, and an icon asked for an
    // empty size must give a null pixmap.
    void emptySizeGivesNothing()
    {
        QVERIFY(Artwork::Render(Picture::Emblem, 0).isNull());
        QVERIFY(Artwork::Render(Picture::Emblem, -5).isNull());
        QVERIFY(Artwork::AppIcon().pixmap(QSize(0, 0)).isNull());
    }
};

// QPixmap needs a running GUI application, so the variant without one, QTEST_GUILESS_MAIN, would
// not do here.
QTEST_MAIN(tst_Artwork)
#include "tst_Artwork.moc"
