/*
 * Drives a ProgramState with a fake clock, a fake screen layout and an installer that only
 * records, so no test waits for real time or changes the desktop. A test fills the picture list,
 * sets the rotation, moves the clock and then calls the tick or settle check by hand. Results are
 * read in two places: the installer's record of calls, and the wallpaper file on disk, compared
 * with what WallpaperComposer makes of the same picture. The last tests cover choosing an entry
 * and saving settings, where a second state reads what the first one wrote.
 */
#include "FakeClock.h"
#include "FakeMonitorLayoutSource.h"
#include "JpegTestFiles.h"
#include "RecordingWallpaperInstaller.h"
#include "TestFiles.h"
#include "core/PictureViewer.h"
#include "core/ProgramState.h"
#include "imaging/Bitmap.h"
#include "imaging/BmpReader.h"
#include "imaging/WallpaperComposer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A viewer the test opens and closes; it notes the pictures it is given.
class RecordingViewer : public PictureViewer
{
public:
    bool isShowingPictures() const override { return open; }
    void showPicture(const QString& path) override { shown.append(path); }

    // Starts closed. The test flips it between periods, and showPicture leaves it alone, so where
    // the next due picture goes depends on this flag only.
    bool open = false;
    QStringList shown;
};

} // namespace

// The program's state on its own, without a window or the application: the rotation's due pictures become the
// wallpaper through the wallpaper service, which applies the current one again once the screens settle.
class tst_ProgramState : public QObject
{
    Q_OBJECT

private:
    // The state is declared last so that it is destroyed first, while the installer and the
    // monitors whose addresses it was given still exist.
    struct Program
    {
        QTemporaryDir dir;
        FakeClock clock;
        RecordingWallpaperInstaller installer;
        FakeMonitorLayoutSource monitors;
        std::unique_ptr<ProgramState> state;

        Program()
        {
            monitors.set(MonitorLayout::singleMonitor(QSize(64, 48)));
            state = std::make_unique<ProgramState>(clock, files(), &installer, &monitors, nullptr);
        }
        // Gives the same paths at each call, so another state built from it reads and writes the
        // same files.
        ProgramFilePaths files() const
        {
            return {dir.filePath(QStringLiteral("Wall.ini")), QStringLiteral("Wall"),
                    dir.filePath(QStringLiteral("Wall.bmp"))};
        }
        // A picture of one colour, as a JPEG file.
        QString picture(const QString& name, QColor colour) const
        {
            // 40 by 30 has the same 4:3 shape as the 64 by 48 and 80 by 60 screens used here.
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(colour);
            const QString path = dir.filePath(name);
            return writeTestFile(path, JpegTestFiles::Encode(image)) ? path : QString();
        }
        // The wallpaper file as it is on disk now.
        QImage wallpaper() const
        {
            // Must come before the read, or the file could be looked at while a write is still
            // pending.
            state->wallpaper().finishWriting();
            Bitmap written;
            // A file that can't be loaded gives a null image, which fails the comparison with a
            // composed picture.
            return BmpReader::LoadFromFile(files().wallpaper, written) ? written.Image() : QImage();
        }
        // The rotation's period ends: the clock passes it and the scheduler ticks.
        void endPeriod()
        {
            // Moves the clock by exactly one period, so a picture must be due as soon as the
            // elapsed time equals the period, not only after it.
            clock.advanceMs(state->rotation().periodMs());
            state->rotation().tick();
        }
    };

private Q_SLOTS:
    void rotationInstallsEachDuePicture()
    {
        Program p;
        const QString red = p.picture(QStringLiteral("red.jpg"), Qt::red);
        const QString blue = p.picture(QStringLiteral("blue.jpg"), Qt::blue);
        p.state->pictures().setPaths({red, blue});
        p.state->rotation().setPeriodMs(1000);
        p.state->rotation().setCurrentIndex(0);
        p.state->rotation().setActive(true);

        p.endPeriod();
        QCOMPARE(p.installer.installed(), QStringList{p.files().wallpaper});
        QCOMPARE(p.state->wallpaper().currentPicture(), blue);
        // The expected image is composed from the same JPEG file, so compression loss is the same
        // on both sides and an exact match is possible.
        QCOMPARE(p.wallpaper(), WallpaperComposer::Compose(blue, QSize(64, 48)));

        // The list has two entries, so after index 1 the rotation wraps round to index 0, the red
        // picture.
        p.endPeriod();
        QCOMPARE(p.installer.installed().size(), 2);
        QCOMPARE(p.state->wallpaper().currentPicture(), red);
        QCOMPARE(p.wallpaper(), WallpaperComposer::Compose(red, QSize(64, 48)));
    }

    // The rotation is never made active, so a full period and a tick must neither call the
    // installer nor create the wallpaper file.
    void rotationStoppedInstallsNothing()
    {
        Program p;
        p.state->pictures().setPaths({p.picture(QStringLiteral("red.jpg"), Qt::red)});
        p.state->rotation().setPeriodMs(1000);
        p.endPeriod();
        QVERIFY(p.installer.installed().isEmpty());
        QVERIFY(!QFile::exists(p.files().wallpaper));
    }

    void openViewerTakesDuePictures()
    {
        Program p;
        RecordingViewer viewer;
        p.state->wallpaper().setViewer(&viewer);
        const QString red = p.picture(QStringLiteral("red.jpg"), Qt::red);
        const QString blue = p.picture(QStringLiteral("blue.jpg"), Qt::blue);
        p.state->pictures().setPaths({red, blue});
        p.state->rotation().setPeriodMs(1000);
        p.state->rotation().setActive(true);

        // While the viewer is open it gets the due picture in place of the installer. The rotation
        // still moves on: the next due picture is red, not blue again.
        viewer.open = true;
        p.endPeriod();
        QCOMPARE(viewer.shown, QStringList{blue});
        QVERIFY(p.installer.installed().isEmpty());

        viewer.open = false;
        p.endPeriod();
        QCOMPARE(viewer.shown, QStringList{blue});
        QCOMPARE(p.installer.installed().size(), 1);
        QCOMPARE(p.state->wallpaper().currentPicture(), red);
    }

    void screenChangeAppliesAgainOnceSettled()
    {
        Program p;
        const QString red = p.picture(QStringLiteral("red.jpg"), Qt::red);
        const QString blue = p.picture(QStringLiteral("blue.jpg"), Qt::blue);
        p.state->pictures().setPaths({red, blue});
        p.state->rotation().setPeriodMs(60000);
        p.state->rotation().setActive(true);
        p.endPeriod();
        QCOMPARE(p.installer.installed().size(), 1);

        WallpaperService& wallpaper = p.state->wallpaper();
        QSignalSpy settled(&wallpaper, &WallpaperService::screensSettled);
        p.monitors.set(MonitorLayout::singleMonitor(QSize(80, 60)));
        // The wait is measured from the clock's time at this call, so the new layout is set first
        // and the clock moves only afterwards.
        wallpaper.noteScreenChange();
        // Too early: the wait goes on for the rest of the settle time.
        p.clock.advanceMs(WallpaperService::ScreenSettleMs - 150);
        wallpaper.applyIfScreensSettled();
        QCOMPARE(settled.count(), 0);
        QCOMPARE(p.installer.installed().size(), 1);

        // The last 150 ms bring the wait to exactly ScreenSettleMs, which must already count as
        // settled.
        p.clock.advanceMs(150);
        wallpaper.applyIfScreensSettled();
        QCOMPARE(settled.count(), 1);
        QCOMPARE(p.installer.installed().size(), 2);
        // The picture the wallpaper showed, composed for the new screen; the rotation's entry stays.
        QCOMPARE(p.wallpaper(), WallpaperComposer::Compose(blue, QSize(80, 60)));
        QCOMPARE(p.state->rotation().currentIndex(), 1);
        // Once applied, a later tick of the timer does nothing more.
        wallpaper.applyIfScreensSettled();
        QCOMPARE(p.installer.installed().size(), 2);
    }

    // Nothing has been applied yet, so there is no shown picture to repeat and the rotation's
    // entry, index 1, is used. This works with the rotation inactive.
    void screenChangeBeforeAnyApplyUsesTheCurrentEntry()
    {
        Program p;
        const QString red = p.picture(QStringLiteral("red.jpg"), Qt::red);
        const QString blue = p.picture(QStringLiteral("blue.jpg"), Qt::blue);
        p.state->pictures().setPaths({red, blue});
        p.state->rotation().setCurrentIndex(1);
        p.state->wallpaper().noteScreenChange();
        p.clock.advanceMs(WallpaperService::ScreenSettleMs);
        p.state->wallpaper().applyIfScreensSettled();
        QCOMPARE(p.wallpaper(), WallpaperComposer::Compose(blue, QSize(64, 48)));
    }

    void chosenEntryBecomesCurrentWithNewPeriod()
    {
        Program p;
        const QString red = p.picture(QStringLiteral("red.jpg"), Qt::red);
        const QString blue = p.picture(QStringLiteral("blue.jpg"), Qt::blue);
        p.state->pictures().setPaths({red, blue});
        // Without this step the period start could equal the present time even if choosing an
        // entry did not restart the period.
        p.clock.advanceMs(5000);
        p.state->chooseEntry(1);
        QCOMPARE(p.state->rotation().currentIndex(), 1);
        QCOMPARE(p.state->rotation().periodStart(), p.clock.now());
        QCOMPARE(p.state->wallpaper().currentPicture(), blue);
        // Outside the list nothing changes.
        p.state->chooseEntry(2);
        // With two entries the valid indexes are 0 and 1, so 2 and -1 test both sides of the
        // range.
        p.state->applyShownEntry(-1);
        QCOMPARE(p.state->rotation().currentIndex(), 1);
        QCOMPARE(p.installer.installed().size(), 1);
    }

    void settingsRoundTripThroughTheState()
    {
        Program p;
        // These pictures need not exist, as only their paths are saved and read back.
        p.state->pictures().setPaths({QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg")});
        p.state->rotation().setPeriodMs(5000);
        p.state->rotation().setCurrentIndex(1);
        p.state->inactivity().setDelaySeconds(90);
        QString error;
        WindowPlacement placement;
        placement.left = 7;
        QVERIFY(p.state->saveSettings(placement, 120, &error));
        QVERIFY(error.isEmpty());

        // A fresh state shares only the files and the clock with the first, so the values below
        // must have come through the settings file. Window placement and panel width come back in
        // the returned AppSettings, while the list, rotation and delay are checked in the state
        // itself.
        ProgramState again(p.clock, p.files(), nullptr, nullptr, nullptr);
        const AppSettings read = again.loadSettings();
        QCOMPARE(read.placement.left, 7);
        QCOMPARE(read.panelWidth, std::optional<int>(120));
        QCOMPARE(again.pictures().paths(), p.state->pictures().paths());
        // QCOMPARE needs both sides to have the same type, hence 5000.0 here and the explicit
        // optional above.
        QCOMPARE(again.rotation().periodMs(), 5000.0);
        QCOMPARE(again.rotation().currentIndex(), 1);
        QCOMPARE(again.inactivity().delaySeconds(), 90);
    }

    void refusedSaveIsReturned()
    {
        Program p;
        ProgramFilePaths files = p.files();
        // The folder "missing" is never created, so the settings file can't be opened for writing
        // and the save must return false with a message naming the path.
        files.settings = p.dir.filePath(QStringLiteral("missing/Wall.ini"));
        ProgramState state(p.clock, files, nullptr, nullptr, nullptr);
        QString error;
        QVERIFY(!state.saveSettings({}, 100, &error));
        QCOMPARE(error, QStringLiteral("Ne peut écrire dans %1").arg(files.settings));
    }
};

QTEST_MAIN(tst_ProgramState)
#include "tst_ProgramState.moc"
