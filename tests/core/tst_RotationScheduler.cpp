#include "FakeClock.h"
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
#include <memory>

// The rotation measured against an injected clock: periods, steps, wrap-around and missing files. The list is
// a plain string model; the pictures are small files named after letters.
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
            scheduler = std::make_unique<RotationScheduler>(clock, list);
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

    void tickerRunsTheWholeTime()
    {
        Rotation r(QStringLiteral("A"), {}, 0);
        QVERIFY(!r.ticker()->isActive());
        r.scheduler->startTicking();
        QVERIFY(r.ticker()->isActive());
        QCOMPARE(r.ticker()->interval(), 100);
        // A step stops it while it runs and starts it again after, also when nothing was shown.
        r.scheduler->setActive(true);
        r.tick(100);
        QVERIFY(r.ticker()->isActive());
        QFile::remove(r.path(QLatin1Char('A')));
        r.tick(100);
        QVERIFY(r.ticker()->isActive());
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
