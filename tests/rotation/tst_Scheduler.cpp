/*
 * Runs a wallpaper rotation without waiting: each test builds a form over a list of tiny bitmaps,
 * moves a clock it controls and calls the form's timer handler itself. Results are read back from
 * the form's current index, the progress bar's position and the number of installs the recording
 * installer has seen. A new form starts switched off, so a test activates it first and sets the
 * current index only after that. Time adds up over successive ticks, so the expected values depend
 * on their order.
 */
#include "AppFixture.h"
#include "FifoTrap.h"
#include "RecordingWallpaperInstaller.h"
#include "app/Artwork.h"
#include "app/Unit1.h"
#include "controls/ChronoBar.h"
#include "listview/ImageListBox.h"
#include "platform/BmpWriter.h"
#include "viewer/Unit2.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The rotation measured against an injected clock: periods, steps, wrap-around, missing files and the five
// places that show the rotation state.
class tst_Scheduler : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order: the viewer goes before the form it was built on, and
    // both go before the installer and fixture that the form's context refers to.
    struct Rotation
    {
        AppFixture app;
        RecordingWallpaperInstaller installer;
        std::unique_ptr<TForm1> form;
        std::unique_ptr<TForm2> viewer;

        // A list of small pictures named after the letters; the letters in missing have no file.
        Rotation(const QString& letters, const QString& missing = {}, double durationMs = 60000)
        {
            AppContext context = app.context();
            // The form gets its context in the constructor, so the recorder has to be in place
            // before the form is built.
            context.wallpaper = &installer;
            form = std::make_unique<TForm1>(context);
            viewer = std::make_unique<TForm2>(form.get());
            form->AttachForms(viewer.get(), nullptr);
            QImage image(4, 3, QImage::Format_RGB32);
            image.fill(Qt::white);
            for (const QChar letter : letters) {
                const QString path = app.path(QString(letter) + QStringLiteral(".bmp"));
                if (!missing.contains(letter)) {
                    QFile file(path);
                    if (file.open(QIODevice::WriteOnly))
                        file.write(BmpWriter::Encode32(image));
                }
                // A missing letter still gets its list entry; only the file is left out. Indexes
                // therefore follow the letters: with "ABC" and "B" missing, C stays at index 2.
                form->ListBox1->addItem(path);
            }
            form->ChronoBar1->SetDuration(durationMs);
        }
        // Moves the clock first, so the handler sees the new time. One call is one run of the
        // handler, however long the jump.
        void tick(double afterMs)
        {
            app.clock.advanceMs(afterMs);
            form->Timer1Timer();
        }
        int applied() const { return int(installer.installed().size()); }
    };

    // QIcon has no comparison by content, so both sides are drawn at one size and in one format
    // and compared as images.
    static QImage pixels(const QIcon& icon)
    {
        return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // The tray and the window use images 0 (on) and 1 (off), the button 2 and 3. The list allows
    // multiple selection only while the rotation is off.
    static void verifyState(TForm1& form, bool active)
    {
        QCOMPARE(form.FActive, active);
        QCOMPARE(form.SpeedButton7->isChecked(), active);
        QCOMPARE(form.Activer1->isChecked(), active);
        QCOMPARE(form.TrayImageIndex(), active ? 0 : 1);
        QCOMPARE(pixels(QApplication::windowIcon()), pixels(Artwork::StateIcon(active ? 0 : 1)));
        QCOMPARE(pixels(form.SpeedButton7->icon()), pixels(Artwork::StateIcon(active ? 2 : 3)));
        QCOMPARE(form.ListBox1->selectionMode(),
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
        // Adding one to INT_MAX would overflow, so the range has to be checked before the index is
        // incremented.
        QTest::newRow("largest integer") << INT_MAX << 0;
    }
    void nextEntry()
    {
        QFETCH(int, current);
        QFETCH(int, next);
        Rotation r(QStringLiteral("ABC"));
        r.form->SetActive(true);
        r.form->FCurrentIndex = current;
        // Exactly one period is enough: the step comes at 60000 ms, not after it.
        r.tick(60000);
        QCOMPARE(r.form->FCurrentIndex, next);
        QCOMPARE(r.applied(), 1);
        QCOMPARE(r.form->ItemIndex(), next);
    }

    void periodIsMeasuredAgainstTheClock()
    {
        Rotation r(QStringLiteral("ABC"));
        r.form->SetActive(true);
        // Switching on starts a full period: nothing before it has run out.
        r.tick(59999);
        QCOMPARE(r.applied(), 0);
        QVERIFY(qAbs(r.form->ChronoBar1->Position() - 59999) < 0.01);
        // 59999 + 2 makes 60001, one millisecond over. The bar later reads 30000, not 30001, so
        // the excess is not carried into the next period.
        r.tick(2);
        QCOMPARE(r.applied(), 1);
        // The next period starts at the step.
        r.tick(30000);
        QCOMPARE(r.applied(), 1);
        QVERIFY(qAbs(r.form->ChronoBar1->Position() - 30000) < 0.01);
        QVERIFY(r.form->Timer1->isActive());
    }

    void missingFileIsPassedOverOnePeriodLater()
    {
        Rotation r(QStringLiteral("ABC"), QStringLiteral("B"));
        r.form->SetActive(true);
        r.form->FCurrentIndex = 0;
        r.tick(60000);
        QCOMPARE(r.applied(), 0);
        QCOMPARE(r.form->FCurrentIndex, 1);
        // The missing B has used up the step at 60000 and a new period began there. At 90000 only
        // half of it has passed; C is due at 120000.
        r.tick(30000);
        QCOMPARE(r.applied(), 0);
        r.tick(30000);
        QCOMPARE(r.applied(), 1);
        QCOMPARE(r.form->FCurrentIndex, 2);
    }

    void allMissing()
    {
        Rotation r(QStringLiteral("ABC"), QStringLiteral("ABC"));
        r.form->SetActive(true);
        for (int period = 1; period <= 4; ++period) {
            r.tick(60000);
            // From index 0 the four periods give 1, 2, 0, 1, so missing entries wrap round like
            // others.
            QCOMPARE(r.form->FCurrentIndex, period % 3);
        }
        QCOMPARE(r.applied(), 0);
    }

    void zeroDurationStepsAtEveryTick()
    {
        Rotation r(QStringLiteral("ABC"), {}, 0);
        r.form->SetActive(true);
        r.tick(100);
        r.tick(100);
        r.tick(100);
        QCOMPARE(r.applied(), 3);
        // Three steps from index 0 go 1, 2, 0.
        QCOMPARE(r.form->FCurrentIndex, 0);
    }

    void zeroDurationWithEveryFileMissingEnds()
    {
        Rotation r(QStringLiteral("ABCDE"), QStringLiteral("ABCDE"), 0);
        r.form->SetActive(true);
        r.form->FCurrentIndex = 1;
        // With no period to wait for, missing entries are skipped within a single tick: 2, 3, 4, 0
        // and back to 1. Without a limit of one pass the handler would never return.
        r.tick(100);
        // One pass over the list, then the tick returns.
        QCOMPARE(r.form->FCurrentIndex, 1);
        QCOMPARE(r.applied(), 0);
        QVERIFY(r.form->Timer1->isActive());
    }

    void zeroDurationSkipsMissingAtOnce()
    {
        Rotation r(QStringLiteral("ABC"), QStringLiteral("B"), 0);
        r.form->SetActive(true);
        r.form->FCurrentIndex = 0;
        r.tick(100);
        QCOMPARE(r.form->FCurrentIndex, 2);
        QCOMPARE(r.applied(), 1);
    }

    void shortenedDuration()
    {
        Rotation r(QStringLiteral("ABC"));
        r.form->SetActive(true);
        r.tick(40000);
        QCOMPARE(r.applied(), 0);
        // 40100 ms have passed by the next tick, more than the new 30000, so the new duration
        // applies to the period already running.
        r.form->ChronoBar1->SetDuration(30000);
        r.tick(100);
        QCOMPARE(r.applied(), 1);
    }

    void clockSetBackAndForward()
    {
        Rotation r(QStringLiteral("ABC"));
        r.form->SetActive(true);
        r.tick(-3600000);
        QVERIFY(r.form->ChronoBar1->Position() < 0);
        r.tick(60000);
        QCOMPARE(r.applied(), 0);
        // The offsets from the start are -3600000, -3540000 and now exactly 60000, so the step
        // falls due. The jump of 7200000 that follows spans 120 periods but still brings one step.
        r.tick(3600000);
        QCOMPARE(r.applied(), 1);
        r.tick(7200000);
        QCOMPARE(r.applied(), 2);
    }

    void inactiveTicksDoNothing()
    {
        Rotation r(QStringLiteral("ABC"));
        r.form->SetActive(true);
        r.tick(30000);
        r.form->SetActive(false);
        // Switching off clears the bar at once, without waiting for a tick.
        QCOMPARE(r.form->ChronoBar1->Position(), 0.0);
        r.tick(120000);
        QCOMPARE(r.form->ChronoBar1->Position(), 0.0);
        QCOMPARE(r.applied(), 0);
    }

    void emptyList()
    {
        Rotation r(QString{});
        r.form->SetActive(true);
        r.tick(60000);
        r.tick(60000);
        QCOMPARE(r.applied(), 0);
        // 120000 ms have passed since activation, yet the bar must show no more than one period.
        QVERIFY(qAbs(r.form->ChronoBar1->Position() - 60000) < 0.01);
    }

    void fivePlacesAgree()
    {
        Rotation r(QStringLiteral("AB"));
        verifyState(*r.form, false);
        r.form->SpeedButton7->click();
        verifyState(*r.form, true);
        r.form->SpeedButton7->click();
        verifyState(*r.form, false);
        r.form->Activer1->trigger();
        verifyState(*r.form, true);
        r.form->Activer1->trigger();
        verifyState(*r.form, false);

        AppFixture app;
        app.writeIni("[Wall]\nActif=1\n");
        // The first form was left off, and the window icon belongs to the whole application.
        // Loading the active setting must therefore update it without a click.
        TForm1 loaded(app.context());
        verifyState(loaded, true);
    }

    void switchingOnStartsAFullPeriod()
    {
        Rotation r(QStringLiteral("ABC"));
        r.tick(120000);
        r.form->SpeedButton7->click();
        // The 120000 ms spent switched off must not count, or the first tick would step at once.
        QCOMPARE(r.form->FStartTime, r.app.clock.Now());
        r.tick(59000);
        QCOMPARE(r.applied(), 0);
        r.tick(1001);
        QCOMPARE(r.applied(), 1);
    }

    void theTimerRunsTheWholeTime()
    {
        Rotation r(QStringLiteral("A"));
        QVERIFY(r.form->Timer1->isActive());
        // The form was never switched on here, so the timer runs while the rotation is off too.
        QCOMPARE(r.form->Timer1->interval(), 100);
    }

    // A FIFO in the list is a missing file: passed over one period later, and never opened.
    void fifoIsPassedOverAsMissing_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addRow("FIFO named like a picture") << false;
        QTest::addRow("link to a FIFO") << true;
    }
    void fifoIsPassedOverAsMissing()
    {
        QFETCH(bool, link);
        // B is listed as missing so that its path is free for the trap.
        Rotation r(QStringLiteral("ABC"), QStringLiteral("B"));
        FifoTrap trap(r.app.path(QStringLiteral("B.bmp")),
                      link ? FifoTrap::Reach::ThroughLink : FifoTrap::Reach::Direct);
        QVERIFY(trap.IsMade());
        r.form->SetActive(true);
        r.form->FCurrentIndex = 0;
        r.tick(60000);
        QCOMPARE(r.applied(), 0);
        QCOMPARE(r.form->FCurrentIndex, 1);
        r.tick(60000);
        QCOMPARE(r.applied(), 1);
        QCOMPARE(r.form->FCurrentIndex, 2);
        // Opening a FIFO for reading normally blocks until a writer appears, which would hang the
        // form, so its type must be found out without opening it.
        QVERIFY2(!trap.WasOpened(), "the FIFO was opened");
    }
};

// The forms are widgets and need a QApplication, which this macro creates.
QTEST_MAIN(tst_Scheduler)
#include "tst_Scheduler.moc"
