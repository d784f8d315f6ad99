#include "FakeClock.h"
#include "FakeWallClockAlarm.h"
#include "FifoTrap.h"
#include "TestFiles.h"
#include "core/RotationScheduler.h"

#include <QFile>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <climits>
#include <limits>
#include <memory>

// The rotation measured against an injected clock: periods, steps, wrap-around and missing files, and what
// wakes it (an alarm for the period's end, a ticker while the countdown shows). The list is a plain string model;
// the pictures are small files named after letters.
class tst_RotationScheduler : public QObject
{
    Q_OBJECT

private:
    struct Rotation
    {
        QTemporaryDir dir;
        FakeClock clock;
        QStringListModel list;
        std::unique_ptr<RotationScheduler> scheduler;
        FakeWallClockAlarm* alarm = nullptr;
        QStringList due;

        // The letters in missing have no file.
        explicit Rotation(const QString& letters, const QString& missing = {}, double periodMs = 60000)
        {
            QStringList paths;
            for (const QChar letter : letters) {
                const QString path = this->path(letter);
                if (!missing.contains(letter))
                    writeTestFile(path, "picture");
                paths.append(path);
            }
            list.setStringList(paths);
            auto ownAlarm = std::make_unique<FakeWallClockAlarm>();
            alarm = ownAlarm.get();
            scheduler = std::make_unique<RotationScheduler>(clock, list, std::move(ownAlarm));
            scheduler->setPeriodMs(periodMs);
            QObject::connect(scheduler.get(), &RotationScheduler::pictureDue, scheduler.get(),
                             [this](int row, const QString& path) {
                                 QCOMPARE(list.stringList().at(row), path);
                                 due.append(path);
                             });
        }
        QString path(QChar letter) const { return dir.filePath(QString(letter) + QStringLiteral(".bmp")); }
        void tick(double afterMs)
        {
            clock.advanceMs(afterMs);
            scheduler->tick();
        }
        QString dueLetters() const
        {
            QString letters;
            for (const QString& path : due)
                letters += path.section(QLatin1Char('/'), -1).front();
            return letters;
        }
        QTimer* ticker() const { return scheduler->findChild<QTimer*>(QStringLiteral("rotationTicker")); }
        // The clock moves on by afterMs and the alarm rings (its moment came, or the clock was changed).
        void ring(double afterMs)
        {
            clock.advanceMs(afterMs);
            alarm->ring();
        }
    };

private Q_SLOTS:
    void nextEntry_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");
        QTest::newRow("wraps from the last") << 2 << 0;
        QTest::newRow("middle") << 0 << 1;
        QTest::newRow("beyond the list") << 7 << 0;
        QTest::newRow("negative") << -3 << 0;
        QTest::newRow("largest integer") << INT_MAX << 0;
    }
    void nextEntry()
    {
        QFETCH(int, current);
        QFETCH(int, next);
        Rotation r(QStringLiteral("ABC"));
        r.scheduler->setActive(true);
        r.scheduler->setCurrentIndex(current);
        r.tick(60000);
        QCOMPARE(r.scheduler->currentIndex(), next);
        QCOMPARE(r.due, QStringList{r.list.stringList().at(next)});
    }

    // Periods of a minute and of 0 ms, with files missing: what each series of ticks shows, and where the
    // rotation stands at the end.
    void steps_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<double>("periodMs");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<double>>("ticks");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("end");
        QTest::newRow("a missing file is passed over one period later")
            << "ABC"
            << "B" << 60000.0 << 0 << QList<double>{60000, 30000, 30000} << "C" << 2;
        QTest::newRow("every file missing: one entry a period")
            << "ABC"
            << "ABC" << 60000.0 << 0 << QList<double>{60000, 60000, 60000, 60000} << "" << 1;
        QTest::newRow("a period of 0 steps at every tick")
            << "ABC"
            << "" << 0.0 << 2 << QList<double>{100, 100, 100} << "ABC" << 2;
        QTest::newRow("a period of 0 passes missing files at once")
            << "ABC"
            << "B" << 0.0 << 0 << QList<double>{100} << "C" << 2;
        QTest::newRow("a period of 0 with every file missing: one pass, then the tick ends")
            << "ABCDE"
            << "ABCDE" << 0.0 << 1 << QList<double>{100} << "" << 1;
        QTest::newRow("a negative period is a period of 0")
            << "AB"
            << "" << -5000.0 << 0 << QList<double>{100, 100} << "BA" << 0;
        QTest::newRow("an empty list shows nothing") << ""
                                                     << "" << 60000.0 << 0 << QList<double>{60000, 60000} << "" << 0;
    }
    void steps()
    {
        QFETCH(QString, letters);
        QFETCH(QString, missing);
        QFETCH(double, periodMs);
        QFETCH(int, start);
        QFETCH(QList<double>, ticks);
        QFETCH(QString, shown);
        QFETCH(int, end);
        Rotation r(letters, missing, periodMs);
        r.scheduler->setActive(true);
        r.scheduler->setCurrentIndex(start);
        for (const double ms : ticks)
            r.tick(ms);
        QCOMPARE(r.dueLetters(), shown);
        QCOMPARE(r.scheduler->currentIndex(), end);
    }

    void periodIsMeasuredAgainstTheClock()
    {
        Rotation r(QStringLiteral("ABC"));
        QSignalSpy elapsed(r.scheduler.get(), &RotationScheduler::elapsedChanged);
        r.scheduler->setActive(true);
        // Switching on starts a full period: nothing before it has run out.
        r.tick(59999);
        QCOMPARE(r.due.size(), 0);
        QVERIFY(qAbs(r.scheduler->elapsedMs() - 59999) < 0.01);
        QVERIFY(qAbs(elapsed.last().at(0).toDouble() - 59999) < 0.01);
        r.tick(2);
        QCOMPARE(r.due.size(), 1);
        // The next period starts at the step.
        r.tick(30000);
        QCOMPARE(r.due.size(), 1);
        QVERIFY(qAbs(r.scheduler->elapsedMs() - 30000) < 0.01);
    }

    void shortenedPeriodAppliesToTheRunningOne()
    {
        Rotation r(QStringLiteral("ABC"));
        QSignalSpy period(r.scheduler.get(), &RotationScheduler::periodChanged);
        r.scheduler->setActive(true);
        r.tick(40000);
        QCOMPARE(r.due.size(), 0);
        r.scheduler->setPeriodMs(30000);
        QCOMPARE(period.size(), 1);
        QCOMPARE(period.at(0).at(0).toDouble(), 30000.0);
        r.tick(100);
        QCOMPARE(r.due.size(), 1);
    }

    void clockSetBackAndForward()
    {
        Rotation r(QStringLiteral("ABC"));
        r.scheduler->setActive(true);
        r.tick(-3600000);
        QVERIFY(r.scheduler->elapsedMs() < 0);
        r.tick(60000);
        QCOMPARE(r.due.size(), 0);
        r.tick(3600000);
        QCOMPARE(r.due.size(), 1);
        r.tick(7200000);
        QCOMPARE(r.due.size(), 2);
    }

    void switchingStartsAFullPeriodAndStoppedTicksDoNothing()
    {
        Rotation r(QStringLiteral("ABC"));
        QSignalSpy active(r.scheduler.get(), &RotationScheduler::activeChanged);
        // Ticks while stopped measure nothing.
        r.tick(120000);
        QCOMPARE(r.scheduler->elapsedMs(), 0.0);
        r.scheduler->setActive(true);
        QCOMPARE(r.scheduler->periodStart(), r.clock.now());
        QCOMPARE(active.size(), 1);
        QVERIFY(active.at(0).at(0).toBool());
        r.tick(59000);
        QCOMPARE(r.due.size(), 0);
        r.tick(1001);
        QCOMPARE(r.due.size(), 1);
        r.tick(30000);
        r.scheduler->setActive(false);
        QVERIFY(!r.scheduler->isActive());
        QCOMPARE(r.scheduler->elapsedMs(), 0.0);
        r.tick(120000);
        QCOMPARE(r.scheduler->elapsedMs(), 0.0);
        QCOMPARE(r.due.size(), 1);
    }

    void showNextNow_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("rotation on") << true;
        QTest::newRow("rotation off") << false;
    }
    void showNextNow()
    {
        QFETCH(bool, active);
        // Missing files are passed over at once, whatever the period, and a new period starts.
        Rotation r(QStringLiteral("ABCD"), QStringLiteral("BC"));
        r.scheduler->setActive(active);
        r.scheduler->setCurrentIndex(0);
        r.clock.advanceMs(30000);
        r.scheduler->showNextNow();
        QCOMPARE(r.dueLetters(), QStringLiteral("D"));
        QCOMPARE(r.scheduler->periodStart(), r.clock.now());
    }

    void tickerRunsWhileAViewShowsTheCountdown()
    {
        Rotation r(QStringLiteral("A"), {}, 0);
        QSignalSpy elapsed(r.scheduler.get(), &RotationScheduler::elapsedChanged);
        // Nothing shows the countdown: no ticker, whether the rotation runs or not.
        QVERIFY(!r.ticker()->isActive());
        r.scheduler->setActive(true);
        QVERIFY(!r.ticker()->isActive());
        // A view comes into sight: it is given the time at once, then ten times a second.
        r.clock.advanceMs(40);
        elapsed.clear();
        r.scheduler->setCountdownShown(true);
        QVERIFY(r.ticker()->isActive());
        QCOMPARE(r.ticker()->interval(), 100);
        QCOMPARE(elapsed.size(), 1);
        QVERIFY(qAbs(elapsed.at(0).at(0).toDouble() - 40) < 0.01);
        // A step stops it while it runs and starts it again after, also when nothing was shown.
        r.tick(100);
        QVERIFY(r.ticker()->isActive());
        QFile::remove(r.path(QLatin1Char('A')));
        r.tick(100);
        QVERIFY(r.ticker()->isActive());
        // A second view; the ticker runs until the last one is out of sight.
        r.scheduler->setCountdownShown(true);
        r.scheduler->setCountdownShown(false);
        QVERIFY(r.ticker()->isActive());
        r.scheduler->setActive(false);
        QVERIFY(!r.ticker()->isActive());
        r.scheduler->setActive(true);
        QVERIFY(r.ticker()->isActive());
        r.scheduler->setCountdownShown(false);
        QVERIFY(!r.ticker()->isActive());
        // A view that hides once too often does not hold back the next one.
        r.scheduler->setCountdownShown(false);
        r.scheduler->setCountdownShown(true);
        QVERIFY(r.ticker()->isActive());
    }

    // The alarm is set for the period's end (a millisecond after it, so that the clock has reached it at the ring),
    // never sooner than a tick, and only while the rotation runs.
    void alarmWaitsForThePeriodsEnd_data()
    {
        QTest::addColumn<double>("periodMs");
        QTest::addColumn<double>("beforeMs");
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("waitMs");
        QTest::newRow("switched on: a full period") << 60000.0 << 0.0 << "none" << 60001.0;
        QTest::newRow("period of 0: a tick") << 0.0 << 0.0 << "none" << 100.0;
        QTest::newRow("negative period: a tick") << -5000.0 << 0.0 << "none" << 100.0;
        QTest::newRow("lengthened period") << 60000.0 << 20000.0 << "period 90 s" << 70001.0;
        QTest::newRow("shortened below the time run: the next tick") << 60000.0 << 40000.0 << "period 30 s" << 100.0;
        QTest::newRow("period restarted by hand") << 60000.0 << 40000.0 << "restart" << 60001.0;
        QTest::newRow("next picture on request") << 60000.0 << 40000.0 << "next now" << 60001.0;
        QTest::newRow("fraction of a millisecond left") << 60000.0 << 59999.25 << "none" << 100.0;
        QTest::newRow("a year: the longest wait, then again")
            << 365.0 * 86400000 << 0.0 << "none" << double(std::numeric_limits<int>::max());
    }
    void alarmWaitsForThePeriodsEnd()
    {
        QFETCH(double, periodMs);
        QFETCH(double, beforeMs);
        QFETCH(QString, change);
        QFETCH(double, waitMs);
        Rotation r(QStringLiteral("ABC"), {}, periodMs);
        QVERIFY(!r.alarm->isActive());
        r.scheduler->setActive(true);
        r.clock.advanceMs(beforeMs);
        if (change == QLatin1String("period 90 s"))
            r.scheduler->setPeriodMs(90000);
        else if (change == QLatin1String("period 30 s"))
            r.scheduler->setPeriodMs(30000);
        else if (change == QLatin1String("restart"))
            r.scheduler->restartPeriod();
        else if (change == QLatin1String("next now"))
            r.scheduler->showNextNow();
        else
            r.scheduler->tick();
        if (change == QLatin1String("none") && beforeMs > 0) {
            // A tick that finds the period running leaves the alarm as it was: it is set again when it rings.
            r.alarm->ring();
        }
        QVERIFY(r.alarm->isActive());
        QCOMPARE(r.alarm->fromNowMs(), waitMs);
        r.scheduler->setActive(false);
        QVERIFY(!r.alarm->isActive());
    }

    // With no view of the countdown the alarm alone drives the rotation: the steps come at the periods' ends.
    void alarmStepsTheRotation()
    {
        Rotation r(QStringLiteral("ABC"), QStringLiteral("B"));
        r.scheduler->setActive(true);
        r.scheduler->setCurrentIndex(0);
        r.ring(r.alarm->fromNowMs());
        // B is missing: passed over, C one period later.
        QCOMPARE(r.due.size(), 0);
        QCOMPARE(r.scheduler->currentIndex(), 1);
        QCOMPARE(r.alarm->fromNowMs(), 60001.0);
        r.ring(r.alarm->fromNowMs());
        QCOMPARE(r.dueLetters(), QStringLiteral("C"));
        QVERIFY(r.alarm->isActive());
        QVERIFY(!r.ticker()->isActive());
    }

    // The machine sleeps past the period's end: at wake-up the alarm rings (the wall clock went on), the next
    // picture shows once, and a full period starts from the wake-up.
    void sleepPastThePeriodsEndShowsOnePictureAtWakeUp_data()
    {
        QTest::addColumn<bool>("countdownShown");
        QTest::newRow("in the tray") << false;
        QTest::newRow("countdown in sight") << true;
    }
    void sleepPastThePeriodsEndShowsOnePictureAtWakeUp()
    {
        QFETCH(bool, countdownShown);
        Rotation r(QStringLiteral("ABC"));
        r.scheduler->setActive(true);
        r.scheduler->setCurrentIndex(0);
        if (countdownShown)
            r.scheduler->setCountdownShown(true);
        r.clock.advanceMs(20000);
        // Eight hours asleep, then the alarm rings and the ticker's next tick follows.
        r.ring(8 * 3600000.0);
        r.tick(0);
        QCOMPARE(r.dueLetters(), QStringLiteral("B"));
        QCOMPARE(r.scheduler->periodStart(), r.clock.now());
        QCOMPARE(r.alarm->fromNowMs(), 60001.0);
        r.tick(59000);
        QCOMPARE(r.due.size(), 1);
        r.ring(1001);
        QCOMPARE(r.dueLetters(), QStringLiteral("BC"));
    }

    // A change of the clock rings the alarm early: it is set again for the period's end as the clock now says.
    void clockChangeSetsTheAlarmAgain()
    {
        Rotation r(QStringLiteral("ABC"));
        r.scheduler->setActive(true);
        r.clock.advanceMs(10000);
        // Set back an hour: the step comes an hour later than planned.
        r.ring(-3600000);
        QCOMPARE(r.due.size(), 0);
        QVERIFY(r.alarm->isActive());
        QCOMPARE(r.alarm->fromNowMs(), 3650001.0);
        // Set forward past the end: the step comes at once.
        r.ring(7200000);
        QCOMPARE(r.due.size(), 1);
        QCOMPARE(r.alarm->fromNowMs(), 60001.0);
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
        Rotation r(QStringLiteral("ABC"), QStringLiteral("B"));
        FifoTrap trap(r.path(QLatin1Char('B')), link ? FifoTrap::Reach::ThroughLink : FifoTrap::Reach::Direct);
        QVERIFY(trap.IsMade());
        r.scheduler->setActive(true);
        r.scheduler->setCurrentIndex(0);
        r.tick(60000);
        QCOMPARE(r.due.size(), 0);
        QCOMPARE(r.scheduler->currentIndex(), 1);
        r.tick(60000);
        QCOMPARE(r.dueLetters(), QStringLiteral("C"));
        QVERIFY2(!trap.WasOpened(), "the FIFO was opened");
    }
};

QTEST_MAIN(tst_RotationScheduler)
#include "tst_RotationScheduler.moc"
