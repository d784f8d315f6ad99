/*
 * Runs the picture rotation of the main window on a hand-driven clock and a recording installer,
 * so no real wallpaper changes and no test waits for a period to pass. The Rotation helper builds
 * a window over a list of tiny bitmaps, and its tick moves the clock before asking the scheduler
 * to look at it. The tests check which entry comes next, what the countdown bar shows, whether the
 * displays of the rotation state agree, and when the real timer runs.
 */
#include "AppFixture.h"
#include "MainWindowParts.h"
#include "ProgramWindow.h"
#include "RecordingWallpaperInstaller.h"
#include "TestFiles.h"
#include "app/Application.h"
#include "controls/CountdownBar.h"
#include "core/PictureList.h"
#include "core/RotationScheduler.h"
#include "imaging/BmpWriter.h"
#include "ui/Artwork.h"
#include "ui/PictureListView.h"
#include "ui/SlideShowWindow.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The rotation in the main window: a due picture becomes the wallpaper and the selected entry, and the five
// places that show the rotation state agree.
class tst_Scheduler : public QObject
{
    Q_OBJECT

private:
    struct Rotation
    {
        // Members are destroyed in reverse order, so the window goes before the installer it
        // points to and before the fixture.
        AppFixture app;
        RecordingWallpaperInstaller installer;
        std::unique_ptr<ProgramWindow> form;
        SlideShowWindow* viewer = nullptr;

        // A list of small pictures named after the letters; the letters in missing have no file.
        Rotation(const QString& letters, const QString& missing = {}, double durationMs = 60000)
        {
            // The installer is replaced in a copy of the context before the window is built from
            // it, so the window never gets the fixture's own.
            AppContext context = app.context();
            context.wallpaper = &installer;
            form = std::make_unique<ProgramWindow>(context, ProgramWindow::Viewer::SlideShow);
            viewer = form->viewer();
            QImage image(4, 3, QImage::Format_RGB32);
            image.fill(Qt::white);
            for (const QChar letter : letters) {
                const QString path = app.path(QString(letter) + QStringLiteral(".bmp"));
                if (!missing.contains(letter))
                    writeTestFile(path, BmpWriter::Encode32(image));
                form->pictures().append(path);
            }
            // Set once the list is filled; the default of 60000 ms is the period the tests below
            // count on.
            form->rotation().setPeriodMs(durationMs);
        }
        // The clock has to move first: the scheduler's tick compares times, and without the
        // advance no time would have passed.
        void tick(double afterMs)
        {
            app.clock.advanceMs(afterMs);
            form->rotation().tick();
        }
        int applied() const { return int(installer.installed().size()); }
    };

    // Icons cannot be compared directly, so both sides are drawn at one size and converted to one
    // format.
    static QImage pixels(const QIcon& icon)
    {
        return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // Compares each display of the state with the scheduler's own. A running rotation allows one
    // selected row, a stopped one several. A failing QCOMPARE leaves this helper only; the calling
    // test goes on.
    static void verifyState(ProgramWindow& form, bool active)
    {
        QCOMPARE(form.rotation().isActive(), active);
        QCOMPARE(parts(form).rotationButton->isChecked(), active);
        QCOMPARE(parts(form).rotationAction->isChecked(), active);
        QCOMPARE(form.stateIconShowsActive(), active);
        QCOMPARE(pixels(QApplication::windowIcon()), pixels(Artwork::RotationStateIcon(active)));
        QCOMPARE(pixels(parts(form).rotationButton->icon()), pixels(Artwork::RotationButtonIcon(active)));
        QCOMPARE(parts(form).pictureList->selectionMode(),
                 active ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    }

private Q_SLOTS:
    void nextEntry_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");
        QTest::newRow("wraps from the last") << 2 << 0;
        QTest::newRow("middle") << 0 << 1;
        QTest::newRow("beyond the list") << 7 << 0;
        QTest::newRow("negative") << -3 << 0;
        // Adding one to this value before checking the range would overflow.
        QTest::newRow("largest integer") << INT_MAX << 0;
    }
    // From 2 in a list of three the next index would be 3, so it wraps to 0; a current index
    // outside the list also leads to 0.
    void nextEntry()
    {
        QFETCH(int, current);
        QFETCH(int, next);
        Rotation r(QStringLiteral("ABC"));
        r.form->setRotationActive(true);
        r.form->rotation().setCurrentIndex(current);
        // Exactly one full period, so one picture is due and one installation is expected.
        r.tick(60000);
        QCOMPARE(r.form->rotation().currentIndex(), next);
        QCOMPARE(r.applied(), 1);
        QCOMPARE(r.form->selectedRow(), next);
    }

    void barShowsThePeriodAndTheTimeIntoIt()
    {
        Rotation r(QStringLiteral("ABC"));
        QCOMPARE(parts(*r.form).countdownBar->Duration(), 60000.0);
        r.form->rotation().setPeriodMs(90000);
        QCOMPARE(parts(*r.form).countdownBar->Duration(), 90000.0);
        r.form->setRotationActive(true);
        // A third of the 90000 ms period: nothing is due yet, and the bar stands at the elapsed
        // time.
        r.tick(30000);
        QVERIFY(qAbs(parts(*r.form).countdownBar->Position() - 30000) < 0.01);
        r.form->setRotationActive(false);
        // Stopping puts the bar back to the start and does not leave it where it was.
        QCOMPARE(parts(*r.form).countdownBar->Position(), 0.0);
    }

    // Switches the rotation on and off by the button, then by the menu action, and last lets a
    // settings file turn it on while loading.
    void fivePlacesAgree()
    {
        Rotation r(QStringLiteral("AB"));
        verifyState(*r.form, false);
        parts(*r.form).rotationButton->click();
        verifyState(*r.form, true);
        parts(*r.form).rotationButton->click();
        verifyState(*r.form, false);
        parts(*r.form).rotationAction->trigger();
        verifyState(*r.form, true);
        parts(*r.form).rotationAction->trigger();
        verifyState(*r.form, false);

        AppFixture app;
        app.writeIni("[Wall]\nActif=1\n");
        ProgramWindow loaded(app.context());
        verifyState(loaded, true);
    }

    // The bar's ten updates a second run while the window shows it; in the tray nothing ticks.
    void theTickerRunsWhileTheBarShows()
    {
        Rotation r(QStringLiteral("A"));
        const auto* ticker = r.form->rotation().findChild<QTimer*>(QStringLiteral("rotationTicker"));
        QVERIFY(ticker);
        r.form->setRotationActive(true);
        // The rotation is on, but the window has not been shown yet.
        QVERIFY(!ticker->isActive());
        r.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.form.get()));
        QVERIFY(ticker->isActive());
        QCOMPARE(ticker->interval(), 100);
        r.form->hide();
        QVERIFY(!ticker->isActive());
        r.form->show();
        QVERIFY(ticker->isActive());
        r.form->setRotationActive(false);
        QVERIFY(!ticker->isActive());
    }
};

QTEST_MAIN(tst_Scheduler)
#include "tst_Scheduler.moc"
