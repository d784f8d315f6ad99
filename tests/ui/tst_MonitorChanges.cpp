#include "AppFixture.h"
#include "FakeMonitorLayoutSource.h"
#include "JpegTestFiles.h"
#include "MainWindowParts.h"
#include "ProgramWindow.h"
#include "RecordingWallpaperInstaller.h"
#include "TestFiles.h"
#include "app/Application.h"
#include "core/PictureList.h"
#include "core/ProgramState.h"
#include "core/RotationScheduler.h"
#include "core/WallpaperPipeline.h"
#include "imaging/BmpReader.h"
#include "imaging/WallpaperComposer.h"
#include "ui/SlideShowWindow.h"

#include <QTest>
#include <QTimer>

namespace {

// Takes the pixels from memory as the bare root window's installer does, and keeps what it was given.
class CanvasInstaller : public WallpaperInstaller
{
public:
    void Install(const QString&) override { ++fileInstalls; }
    void InstallComposed(const QString&, const QImage& canvas) override { canvases.append(canvas.copy()); }
    bool UsesCanvas() const override { return true; }
    QString Name() const override { return QStringLiteral("canvas"); }

    QList<QImage> canvases;
    int fileInstalls = 0;
};

} // namespace

// The wallpaper with several monitors, and applied again after the screen changes.
class tst_MonitorChanges : public QObject
{
    Q_OBJECT

private:
    struct Program
    {
        AppFixture app;
        FakeMonitorLayoutSource monitors;
        std::unique_ptr<ProgramWindow> form;
        SlideShowWindow* viewer = nullptr;

        explicit Program(WallpaperInstaller* installer)
        {
            AppContext context = app.context();
            context.wallpaper = installer;
            context.monitors = &monitors;
            form = std::make_unique<ProgramWindow>(context, ProgramWindow::Viewer::SlideShow);
            viewer = form->viewer();
        }
        // A picture where every pixel differs from its neighbours.
        QString picture(const QString& name, int width, int height) const
        {
            QImage image(width, height, QImage::Format_RGB32);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    image.setPixel(x, y, qRgb((x * 5) & 0xff, (y * 3) & 0xff, ((x ^ y) * 7) & 0xff));
            }
            const QString path = app.path(name);
            return writeTestFile(path, JpegTestFiles::Encode(image)) ? path : QString();
        }
        // The wallpaper file, once its last write is in place.
        QImage file() const
        {
            if (!form->wallpaper().finishWriting())
                return {};
            Bitmap written;
            return BmpReader::LoadFromFile(form->wallpaperFileName(), written) ? written.Image() : QImage();
        }
        // The screen changes in steps msApart, then the settle timer ticks afterMs after the last one.
        void changes(int count, double msApart, double afterMs)
        {
            for (int i = 0; i < count; ++i) {
                if (i > 0)
                    app.clock.advanceMs(msApart);
                form->wallpaper().noteScreenChange();
            }
            app.clock.advanceMs(afterMs);
            form->wallpaper().applyIfScreensSettled();
        }
    };

    static MonitorLayout twoMonitors()
    {
        return FakeMonitorLayoutSource::layout(QSize(700, 420), {QRect(0, 0, 320, 180), QRect(400, 50, 240, 360)});
    }

    static void verifyScreen(const QImage& canvas, const MonitorLayout& layout, const QString& picture)
    {
        QCOMPARE(canvas.size(), layout.screen);
        QImage gaps = canvas;
        for (const Monitor& monitor : layout.monitors) {
            QCOMPARE(canvas.copy(monitor.geometry), WallpaperComposer::Compose(picture, monitor.geometry.size()));
            for (int y = monitor.geometry.top(); y <= monitor.geometry.bottom(); ++y) {
                for (int x = monitor.geometry.left(); x <= monitor.geometry.right(); ++x)
                    gaps.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
        QImage black(layout.screen, QImage::Format_RGB32);
        black.fill(Qt::black);
        QCOMPARE(gaps, black);
    }

private Q_SLOTS:
    void eachMonitorHasItsFitAndTheFileThePrimarys_data()
    {
        QTest::addColumn<MonitorLayout>("layout");
        QTest::newRow("primary first") << twoMonitors();
        MonitorLayout second = twoMonitors();
        second.monitors[0].primary = false;
        second.monitors[1].primary = true;
        QTest::newRow("primary second, portrait") << second;
        QTest::newRow("three, one of the primary's size") << FakeMonitorLayoutSource::layout(
            QSize(800, 400), {QRect(0, 0, 300, 200), QRect(300, 0, 300, 200), QRect(600, 100, 200, 300)});
    }
    void eachMonitorHasItsFitAndTheFileThePrimarys()
    {
        QFETCH(MonitorLayout, layout);
        CanvasInstaller installer;
        Program p(&installer);
        p.monitors.set(layout);
        const QString picture = p.picture(QStringLiteral("wide.jpg"), 400, 250);

        p.form->applyWallpaper(picture);
        QCOMPARE(p.file(), WallpaperComposer::Compose(picture, layout.primary().size()));
        QCOMPARE(installer.canvases.size(), 1);
        QCOMPARE(installer.fileInstalls, 0);
        verifyScreen(installer.canvases.first(), layout, picture);
    }

    // One monitor showing the whole screen: the file's pixels are the screen's.
    void oneMonitorInstallsTheFilesPixels()
    {
        CanvasInstaller installer;
        Program p(&installer);
        p.monitors.set(MonitorLayout::singleMonitor(QSize(500, 300)));
        const QString picture = p.picture(QStringLiteral("tall.jpg"), 200, 400);
        p.form->applyWallpaper(picture);
        QCOMPARE(installer.canvases.size(), 1);
        QCOMPARE(installer.canvases.first(), p.file());
        QCOMPARE(p.file(), WallpaperComposer::Compose(picture, QSize(500, 300)));
    }

    // Desktops that read the file get it at the primary monitor's size, and no whole-screen picture is made.
    void fileReadingInstallerGetsThePrimarysFile()
    {
        RecordingWallpaperInstaller installer;
        Program p(&installer);
        p.monitors.set(twoMonitors());
        const QString picture = p.picture(QStringLiteral("wide.jpg"), 400, 250);
        p.form->applyWallpaper(picture);
        QCOMPARE(installer.installed(), QStringList{p.form->wallpaperFileName()});
        QCOMPARE(p.file().size(), QSize(320, 180));
    }

    // A source that cannot tell leaves the primary screen Qt reports.
    void unknownLayoutFallsBackToQtsScreen()
    {
        CanvasInstaller installer;
        Program p(&installer);
        const QString picture = p.picture(QStringLiteral("wide.jpg"), 400, 250);
        p.form->applyWallpaper(picture);
        QCOMPARE(p.file(), WallpaperComposer::Compose(picture, ProgramWindow::screenSize()));
        QCOMPARE(installer.canvases.value(0), p.file());
    }

    // A docking sequence: several changes close together apply the picture once, after the last has settled,
    // with the rotation off; the file then has the new primary's size.
    void burstOfChangesAppliesOnceSettled()
    {
        CanvasInstaller installer;
        Program p(&installer);
        p.monitors.set(MonitorLayout::singleMonitor(QSize(640, 480)));
        const QString picture = p.picture(QStringLiteral("wide.jpg"), 400, 250);
        p.form->applyWallpaper(picture);
        QVERIFY(!p.form->rotation().isActive());
        const MonitorLayout docked = twoMonitors();
        p.monitors.set(docked);

        p.changes(3, 150, WallpaperService::ScreenSettleMs - 100);
        QCOMPARE(installer.canvases.size(), 1);
        // The timer waits for the rest of the quiet time.
        QVERIFY(p.form->screenSettleTimer()->isActive());
        QCOMPARE(p.form->screenSettleTimer()->interval(), 100);
        p.app.clock.advanceMs(100);
        p.form->wallpaper().applyIfScreensSettled();
        QCOMPARE(installer.canvases.size(), 2);
        verifyScreen(installer.canvases.last(), docked, picture);
        QCOMPARE(p.file(), WallpaperComposer::Compose(picture, QSize(320, 180)));
        // Applied once: a later tick without a change does nothing.
        p.app.clock.advanceMs(5000);
        p.form->wallpaper().applyIfScreensSettled();
        QCOMPARE(installer.canvases.size(), 2);
    }

    // While the rotation runs, the change applies the same picture again and the period goes on.
    void rotationKeepsItsPeriod()
    {
        CanvasInstaller installer;
        Program p(&installer);
        p.monitors.set(MonitorLayout::singleMonitor(QSize(640, 480)));
        const QString first = p.picture(QStringLiteral("first.jpg"), 400, 250);
        const QString second = p.picture(QStringLiteral("second.jpg"), 250, 400);
        p.form->pictures().append(first);
        p.form->pictures().append(second);
        p.form->rotation().setCurrentIndex(1);
        p.form->setRotationActive(true);
        p.form->rotation().showNextNow();
        QCOMPARE(p.form->rotation().currentIndex(), 0);
        const Clock::TimePoint started = p.form->rotation().periodStart();
        p.app.clock.advanceMs(2000);
        p.monitors.set(twoMonitors());

        p.changes(1, 0, WallpaperService::ScreenSettleMs);
        QCOMPARE(installer.canvases.size(), 2);
        verifyScreen(installer.canvases.last(), twoMonitors(), first);
        QCOMPARE(p.form->rotation().periodStart(), started);
        QCOMPARE(p.form->rotation().currentIndex(), 0);
        QVERIFY(p.form->rotation().isActive());
        // The period runs on: the next tick measures from its start, not from the change.
        p.form->rotation().tick();
        QVERIFY(qAbs(p.form->rotation().elapsedMs() - (2000 + WallpaperService::ScreenSettleMs)) < 0.5);
    }

    // Before this run applied a picture, the list's current entry is what an earlier run left; with no entry,
    // nothing happens.
    void currentEntryIsAppliedWhenNothingWasYet()
    {
        CanvasInstaller installer;
        Program p(&installer);
        p.monitors.set(twoMonitors());
        p.changes(1, 0, WallpaperService::ScreenSettleMs);
        QCOMPARE(installer.canvases.size(), 0);
        QVERIFY(!QFile::exists(p.form->wallpaperFileName()));

        const QString picture = p.picture(QStringLiteral("wide.jpg"), 400, 250);
        p.form->pictures().append(picture);
        p.form->rotation().setCurrentIndex(0);
        p.changes(1, 0, WallpaperService::ScreenSettleMs);
        QCOMPARE(installer.canvases.size(), 1);
        verifyScreen(installer.canvases.first(), twoMonitors(), picture);
    }

    // With the viewer open the wallpaper behind it is still applied again; the viewer keeps its picture.
    void viewerOpenStillReapplies()
    {
        CanvasInstaller installer;
        Program p(&installer);
        p.monitors.set(MonitorLayout::singleMonitor(QSize(640, 480)));
        const QString picture = p.picture(QStringLiteral("wide.jpg"), 400, 250);
        p.form->applyWallpaper(picture);
        p.viewer->show();
        QVERIFY(p.viewer->isVisible());
        p.monitors.set(twoMonitors());
        p.changes(2, 100, WallpaperService::ScreenSettleMs);
        QCOMPARE(installer.canvases.size(), 2);
        verifyScreen(installer.canvases.last(), twoMonitors(), picture);
        p.viewer->hide();
    }
};

QTEST_MAIN(tst_MonitorChanges)
#include "tst_MonitorChanges.moc"
