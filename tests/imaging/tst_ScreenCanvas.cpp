/*
 * Composes a screen-sized canvas from one picture file and a monitor layout, and compares each
 * monitor's area with WallpaperComposer::Compose at that monitor's size. ComposeInto takes the
 * file, the layout, a list of pictures already composed and the canvas to draw on: a picture from
 * the list serves the monitors of its size, and missing sizes are composed from the file. What no
 * monitor covers must be black. The composer is thus the yardstick here, and only the choice and
 * placing of its pictures are tested.
 */
#include "FakeMonitorLayoutSource.h"
#include "JpegTestFiles.h"
#include "TestFiles.h"
#include "imaging/ScreenCanvas.h"
#include "imaging/WallpaperComposer.h"

#include <QTemporaryDir>
#include <QTest>

// The whole screen's wallpaper: each monitor's own fit at its place, black where no monitor is.
class tst_ScreenCanvas : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A picture whose every pixel differs from its neighbours, so that a wrong fit or offset shows.
    QString patternJpeg(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            // The factors are odd, so each masked channel runs through all 256 values before
            // repeating, and one step sideways changes red by 7 and blue by 3, modulo 256.
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb((x * 7) & 0xff, (y * 5) & 0xff, ((x + y) * 3) & 0xff));
        }
        // The size is part of the name, so pictures of different sizes do not overwrite each other
        // in the shared folder.
        const QString path = m_dir.filePath(QStringLiteral("pattern-%1x%2.jpg").arg(width).arg(height));
        return writeTestFile(path, JpegTestFiles::Encode(image)) ? path : QString();
    }

    // True when every pixel outside the monitors is black.
    static bool gapsBlack(const QImage& canvas, const MonitorLayout& layout)
    {
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                bool covered = false;
                for (const Monitor& monitor : layout.monitors)
                    covered = covered || monitor.geometry.contains(x, y);
                // Pixels under a monitor are skipped, so this says nothing about them; the tests
                // compare those areas on their own.
                if (!covered && canvas.pixel(x, y) != qRgb(0, 0, 0))
                    return false;
            }
        }
        return true;
    }

private Q_SLOTS:
    void eachMonitorGetsItsOwnFit_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<MonitorLayout>("layout");
        QTest::newRow("landscape beside a portrait, offset")
            << QSize(400, 300)
            << FakeMonitorLayoutSource::layout(QSize(700, 500), {QRect(0, 0, 320, 180), QRect(400, 60, 180, 320)});
        // The third monitor ends exactly at 640 x 480, so an offset or clipping error of one pixel
        // would cut its last row or column.
        QTest::newRow("three sizes, one reaching the edge")
            << QSize(300, 400)
            << FakeMonitorLayoutSource::layout(
                   QSize(640, 480), {QRect(200, 0, 240, 135), QRect(0, 200, 120, 280), QRect(440, 280, 200, 200)});
        // One ready picture has to serve both monitors, whichever is the primary.
        QTest::newRow("two of the same size")
            << QSize(500, 200)
            << FakeMonitorLayoutSource::layout(QSize(500, 300), {QRect(0, 0, 200, 150), QRect(250, 150, 200, 150)});
    }
    void eachMonitorGetsItsOwnFit()
    {
        QFETCH(QSize, picture);
        QFETCH(MonitorLayout, layout);
        const QString path = patternJpeg(picture.width(), picture.height());
        // Only the primary's size is handed over ready, so the other sizes must be composed inside
        // the call.
        const QImage primary = WallpaperComposer::Compose(path, layout.primary().size());
        QImage canvas;
        QVERIFY(ScreenCanvas::ComposeInto(path, layout, {primary}, canvas));
        // The canvas was passed in as a null image, so the call has to give it its size and
        // format.
        QCOMPARE(canvas.size(), layout.screen);
        QCOMPARE(canvas.format(), QImage::Format_RGB32);
        for (const Monitor& monitor : layout.monitors) {
            QCOMPARE(canvas.copy(monitor.geometry), WallpaperComposer::Compose(path, monitor.geometry.size()));
        }
        QVERIFY(gapsBlack(canvas, layout));
    }

    // The picture already fitted to one size is taken as it is for the monitors of that size; the others are
    // composed from the file.
    void composedPictureIsReused()
    {
        const QString path = patternJpeg(300, 200);
        const MonitorLayout layout =
            FakeMonitorLayoutSource::layout(QSize(600, 300), {QRect(0, 0, 200, 100), QRect(300, 0, 300, 300)});
        // A flat colour that is not in the file's pattern: if the call composed this size again,
        // the comparison below would fail.
        QImage ready(200, 100, QImage::Format_RGB32);
        ready.fill(qRgb(10, 200, 30));
        QImage canvas;
        QVERIFY(ScreenCanvas::ComposeInto(path, layout, {ready}, canvas));
        QCOMPARE(canvas.copy(0, 0, 200, 100), ready);
        QCOMPARE(canvas.copy(300, 0, 300, 300), WallpaperComposer::Compose(path, QSize(300, 300)));
    }

    // The other sizes, once each, composed together with the primary's, as the wallpaper's apply does.
    void otherSizesComposedWithThePrimary()
    {
        const QString path = patternJpeg(300, 200);
        const MonitorLayout layout =
            FakeMonitorLayoutSource::layout(QSize(900, 400), {QRect(0, 0, 200, 100), QRect(200, 0, 300, 300),
                                                              QRect(500, 0, 200, 100), QRect(700, 0, 100, 200)});
        const QList<QSize> sizes = ScreenCanvas::SizesBesides(layout, QSize(200, 100));
        // Both 200 x 100 monitors are left out, and the rest keep the order of the monitors.
        QCOMPARE(sizes, (QList<QSize>{QSize(300, 300), QSize(100, 200)}));
        QList<QImage> pictures(3);
        // The pictures are written through pointers into the list, so it is given its three
        // entries beforehand and must not be resized during the call. Entry 0 belongs to the
        // primary's size, and the others follow the order of sizes.
        QVERIFY(WallpaperComposer::ComposeEachInto(path, QList<QSize>{QSize(200, 100)} + sizes,
                                                   {&pictures[0], &pictures[1], &pictures[2]}));
        QImage canvas;
        QVERIFY(ScreenCanvas::ComposeInto(path, layout, pictures, canvas));
        for (const Monitor& monitor : layout.monitors)
            QCOMPARE(canvas.copy(monitor.geometry), WallpaperComposer::Compose(path, monitor.geometry.size()));
    }

    // The canvas is drawn again from black: what an earlier, larger layout left does not stay.
    void canvasIsReusedFromBlack()
    {
        const QString path = patternJpeg(300, 200);
        QImage canvas(400, 300, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        // constBits does not detach, unlike bits, so the address stays comparable.
        const uchar* block = canvas.constBits();
        const MonitorLayout layout = FakeMonitorLayoutSource::layout(QSize(400, 300), {QRect(100, 100, 150, 100)});
        // An empty list is allowed: everything is then composed from the file.
        QVERIFY(ScreenCanvas::ComposeInto(path, layout, {}, canvas));
        // Size and format already fit, so the memory must be used again and not allocated anew;
        // the white fill would show wherever clearing was missed.
        QCOMPARE(canvas.constBits(), block);
        QVERIFY(gapsBlack(canvas, layout));
        QCOMPARE(canvas.copy(100, 100, 150, 100), WallpaperComposer::Compose(path, QSize(150, 100)));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<MonitorLayout>("layout");
        const MonitorLayout two =
            FakeMonitorLayoutSource::layout(QSize(400, 200), {QRect(0, 0, 200, 200), QRect(200, 0, 200, 100)});
        QTest::newRow("missing file") << QStringLiteral("missing.jpg") << two;
        QTest::newRow("not a picture") << QStringLiteral("text.jpg") << two;
        // The picture itself is readable here, so the failure can only come from the layout
        // without monitors.
        QTest::newRow("no monitors") << QStringLiteral("good") << MonitorLayout();
    }
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(MonitorLayout, layout);
        QString path = m_dir.filePath(name);
        // The name is just a mark for this row; the real path comes from the helper.
        if (name == QLatin1String("good"))
            path = patternJpeg(100, 100);
        else if (name == QLatin1String("text.jpg"))
            QVERIFY(writeTestFile(path, "not a picture"));
        QImage canvas;
        QVERIFY(!ScreenCanvas::ComposeInto(path, layout, {}, canvas));
        // The composer is also called directly with the two monitor sizes, to show that the file
        // makes it fail as well. The row without monitors is left out, because its picture would
        // compose.
        if (layout.isValid()) {
            QImage first;
            QImage second;
            QVERIFY(!WallpaperComposer::ComposeEachInto(path, {QSize(200, 200), QSize(200, 100)}, {&first, &second}));
        }
    }
};

QTEST_GUILESS_MAIN(tst_ScreenCanvas)
#include "tst_ScreenCanvas.moc"
