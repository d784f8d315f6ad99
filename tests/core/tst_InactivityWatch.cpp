#include "FakeInputActivitySource.h"
#include "core/InactivityWatch.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

// The inactivity watch: the input source it starts and stops, and the countdown that input re-arms and that
// reports the user idle when it runs out. The countdown is driven by hand.
class tst_InactivityWatch : public QObject
{
    Q_OBJECT

private:
    struct Watch
    {
        FakeInputActivitySource source;
        std::unique_ptr<InactivityWatch> watch;
        std::unique_ptr<QSignalSpy> idle;

        explicit Watch(bool withSource = true)
            : watch(std::make_unique<InactivityWatch>(withSource ? &source : nullptr)),
              idle(std::make_unique<QSignalSpy>(watch.get(), &InactivityWatch::idle))
        {}
        QTimer* timer() const { return watch->findChild<QTimer*>(QStringLiteral("inactivityCountdown")); }
        void start(int seconds)
        {
            watch->setDelaySeconds(seconds);
            watch->setEnabled(true);
        }
        // The countdown runs out.
        void runOut() const { QVERIFY(QMetaObject::invokeMethod(timer(), "timeout")); }
    };

private Q_SLOTS:
    void offByDefault()
    {
        Watch w;
        QVERIFY(w.timer());
        QVERIFY(!w.watch->isEnabled());
        QCOMPARE(w.watch->delaySeconds(), 60);
        QCOMPARE(w.source.starts, 0);
        QVERIFY(!w.timer()->isActive());
        // Input before the watch is on arms nothing.
        w.source.inputEvenWhenStopped();
        QVERIFY(!w.timer()->isActive());
    }

    void countdownLength_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("one second") << 1 << true << 1000;
        QTest::newRow("default minute") << 60 << true << 60000;
        QTest::newRow("longest from the options dialog") << 86399 << true << 86399000;
        QTest::newRow("longest that fits in 32 bits") << 2147483 << true << 2147483000;
        QTest::newRow("one more second is held at the limit") << 2147484 << true << 2147483647;
        QTest::newRow("largest delay is held at the limit") << 2147483647 << true << 2147483647;
        QTest::newRow("zero never runs out") << 0 << false << 0;
        QTest::newRow("negative never runs out") << -5 << false << 0;
        QTest::newRow("most negative never runs out") << int(-2147483647 - 1) << false << 0;
    }
    void countdownLength()
    {
        QFETCH(int, seconds);
        QFETCH(bool, runs);
        QFETCH(int, intervalMs);
        Watch w;
        w.start(seconds);
        QCOMPARE(w.watch->delaySeconds(), seconds);
        QVERIFY(w.source.isActive());
        QCOMPARE(w.timer()->isActive(), runs);
        QCOMPARE(w.timer()->interval(), intervalMs);
        // Input re-arms it to the same length, and a countdown of 0 still never runs.
        w.timer()->stop();
        w.source.input();
        QCOMPARE(w.timer()->isActive(), runs);
        QCOMPARE(w.timer()->interval(), intervalMs);
    }

    void idleOnceUntilTheNextInput()
    {
        Watch w;
        w.start(60);
        QVERIFY(w.timer()->isActive());
        w.runOut();
        QCOMPARE(w.idle->count(), 1);
        QVERIFY(!w.timer()->isActive());
        // The next input re-arms it with the full delay, and it can run out again.
        w.source.input();
        QVERIFY(w.timer()->isActive());
        QCOMPARE(w.timer()->interval(), 60000);
        w.runOut();
        QCOMPARE(w.idle->count(), 2);
    }

    void newDelayTakesEffectAtTheNextRestart()
    {
        Watch w;
        w.start(60);
        w.watch->setDelaySeconds(5);
        QCOMPARE(w.timer()->interval(), 60000);
        QVERIFY(w.timer()->isActive());
        w.source.input();
        QCOMPARE(w.timer()->interval(), 5000);
        w.watch->setDelaySeconds(7);
        w.watch->restartCountdown();
        QCOMPARE(w.timer()->interval(), 7000);
        QVERIFY(w.timer()->isActive());
    }

    void switchingOnAgainKeepsExactlyOneSource()
    {
        Watch w;
        w.start(60);
        // The options dialog's "Ok" with the watch left on and a new delay.
        w.start(30);
        QCOMPARE(w.source.starts, 1);
        QVERIFY(w.source.isActive());
        QCOMPARE(w.source.listeners(), 1);
        QVERIFY(w.timer()->isActive());
        QCOMPARE(w.timer()->interval(), 30000);
    }

    void switchingOffStopsSourceAndCountdown_data()
    {
        QTest::addColumn<bool>("ranOut");
        QTest::newRow("while counting") << false;
        QTest::newRow("after running out") << true;
    }
    void switchingOffStopsSourceAndCountdown()
    {
        QFETCH(bool, ranOut);
        Watch w;
        w.start(60);
        if (ranOut)
            w.runOut();
        w.watch->setEnabled(false);
        QVERIFY(!w.watch->isEnabled());
        QVERIFY(!w.source.isActive());
        QCOMPARE(w.source.stops, 1);
        QCOMPARE(w.source.listeners(), 0);
        QVERIFY(!w.timer()->isActive());
        w.source.inputEvenWhenStopped();
        QVERIFY(!w.timer()->isActive());
        // A restart asked while off arms nothing.
        w.watch->restartCountdown();
        QVERIFY(!w.timer()->isActive());
        // Off twice removes nothing more.
        w.watch->setEnabled(false);
        QCOMPARE(w.source.stops, 1);
        // And on again starts a source once more.
        w.watch->setEnabled(true);
        QCOMPARE(w.source.starts, 2);
        QVERIFY(w.timer()->isActive());
    }

    void refusedSource_data()
    {
        QTest::addColumn<bool>("withSource");
        QTest::newRow("the source refuses") << true;
        QTest::newRow("no source at all") << false;
    }
    void refusedSource()
    {
        QFETCH(bool, withSource);
        Watch w(withSource);
        w.source.refuse = true;
        w.start(60);
        // The watch stays on, and no countdown is armed: nothing could see the user's input.
        QVERIFY(w.watch->isEnabled());
        QVERIFY(!w.source.isActive());
        QCOMPARE(w.source.starts, withSource ? 1 : 0);
        QVERIFY(!w.timer()->isActive());
        w.source.inputEvenWhenStopped();
        QVERIFY(!w.timer()->isActive());
        // A restart (the options dialog closing) arms the countdown only where a source watches.
        w.watch->restartCountdown();
        QVERIFY(!w.timer()->isActive());
        // Switching the watch on again tries the source again; once it starts, the countdown runs.
        w.watch->setEnabled(true);
        QCOMPARE(w.source.starts, withSource ? 2 : 0);
        QVERIFY(!w.timer()->isActive());
        if (withSource) {
            w.source.refuse = false;
            w.watch->setEnabled(true);
            QVERIFY(w.source.isActive());
            QVERIFY(w.timer()->isActive());
            QCOMPARE(w.timer()->interval(), 60000);
            w.source.input();
            QVERIFY(w.timer()->isActive());
        }
        w.watch->setEnabled(false);
        QVERIFY(!w.watch->isEnabled());
        QVERIFY(!w.timer()->isActive());
        QCOMPARE(w.idle->count(), 0);
    }

    void destructionStopsTheSource()
    {
        Watch w;
        w.start(10);
        QVERIFY(w.source.isActive());
        w.watch.reset();
        QVERIFY(!w.source.isActive());
        QCOMPARE(w.source.stops, 1);
        QCOMPARE(w.source.listeners(), 0);
    }
};

QTEST_MAIN(tst_InactivityWatch)
#include "tst_InactivityWatch.moc"
