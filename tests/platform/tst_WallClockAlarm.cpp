#include "platform/linux/TimerFdAlarm.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// The system's wall-clock alarm: it rings once at its moment, and a new setting or a stop puts an earlier one
// out. A second alarm set to ring at once serves as the mark that the event loop has seen what was due.
class tst_WallClockAlarm : public QObject
{
    Q_OBJECT

private:
    // Runs the event loop until an alarm set now rings.
    static bool passMoment()
    {
        TimerFdAlarm mark;
        QSignalSpy rang(&mark, &WallClockAlarm::rang);
        mark.start(0ms);
        return rang.wait(5000);
    }

private Q_SLOTS:
    void ringsOnceAtItsMoment_data()
    {
        QTest::addColumn<qint64>("fromNowMs");
        QTest::newRow("now") << qint64(0);
        QTest::newRow("in the past") << qint64(-60000);
        QTest::newRow("a few milliseconds on") << qint64(5);
    }
    void ringsOnceAtItsMoment()
    {
        QFETCH(qint64, fromNowMs);
        TimerFdAlarm alarm;
        QVERIFY(alarm.followsWallClock());
        QSignalSpy rang(&alarm, &WallClockAlarm::rang);
        alarm.start(std::chrono::milliseconds(fromNowMs));
        QVERIFY(alarm.isActive());
        QVERIFY(rang.wait(5000));
        QVERIFY(!alarm.isActive());
        QVERIFY(passMoment());
        QCOMPARE(rang.size(), 1);
    }

    void newSettingOrStopPutsTheEarlierOneOut_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("set again an hour on") << false;
        QTest::newRow("stopped") << true;
    }
    void newSettingOrStopPutsTheEarlierOneOut()
    {
        QFETCH(bool, stop);
        TimerFdAlarm alarm;
        QSignalSpy rang(&alarm, &WallClockAlarm::rang);
        // Set for now: the moment has passed before the event loop could read it.
        alarm.start(0ms);
        if (stop)
            alarm.stop();
        else
            alarm.start(1h);
        QCOMPARE(alarm.isActive(), !stop);
        QVERIFY(passMoment());
        QCOMPARE(rang.size(), 0);
        QCOMPARE(alarm.isActive(), !stop);
    }
};

QTEST_MAIN(tst_WallClockAlarm)
#include "tst_WallClockAlarm.moc"
