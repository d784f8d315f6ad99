/*
 * Feeds DoubleActivation a series of activations at chosen times and compares the answer of each
 * activate() call with the expected one. The recognizer reads the time through a function given to
 * its constructor, here one that returns a local variable, so the tests move time forward without
 * waiting and the results do not depend on the speed of the machine.
 */
#include "ui/DoubleActivation.h"

#include <QTest>

#include <cstdint>

// Activations of a StatusNotifierItem host paired into double clicks by their times: the clock is the test's.
class tst_DoubleActivation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pairs_data()
    {
        QTest::addColumn<QList<int>>("gapsMs"); // before each activation after the first
        QTest::addColumn<QList<bool>>("doubles");
        QTest::addRow("one activation") << QList<int>{} << QList<bool>{false};
        QTest::addRow("two within the interval") << QList<int>{120} << QList<bool>{false, true};
        QTest::addRow("two at once") << QList<int>{0} << QList<bool>{false, true};
        QTest::addRow("two just within") << QList<int>{399} << QList<bool>{false, true};
        // The limit itself is excluded: a gap of 399 ms makes a double with an interval of 400, a
        // gap of 400 ms does not.
        QTest::addRow("two a whole interval apart") << QList<int>{400} << QList<bool>{false, false};
        QTest::addRow("two far apart") << QList<int>{5000} << QList<bool>{false, false};
        QTest::addRow("three quick: the third starts a new pair")
            << QList<int>{100, 100} << QList<bool>{false, true, false};
        QTest::addRow("four quick: two pairs") << QList<int>{100, 100, 100} << QList<bool>{false, true, false, true};
        // The activations fall at 0, 600 and 750 ms. The second is too late for the first but
        // becomes a new first, and the third follows it by 150 ms.
        QTest::addRow("a late second starts the pair anew") << QList<int>{600, 150} << QList<bool>{false, false, true};
    }
    void pairs()
    {
        QFETCH(QList<int>, gapsMs);
        QFETCH(QList<bool>, doubles);
        std::int64_t now = 1'000'000;
        // The clock captures now by reference, so each later addition is seen by the recognizer;
        // now is declared first and therefore outlives it.
        DoubleActivation recognizer([&now] { return now; }, 400);
        QList<bool> seen{recognizer.activate()};
        for (const int gap : gapsMs) {
            now += gap;
            seen.append(recognizer.activate());
        }
        QCOMPARE(seen, doubles);
    }

    // The desktop's interval can change while the program runs.
    void intervalChange()
    {
        std::int64_t now = 0;
        DoubleActivation recognizer([&now] { return now; }, 400);
        recognizer.setInterval(200);
        QVERIFY(!recognizer.activate());
        now += 300;
        // The gap of 300 ms is too long for the interval of 200, so this activation starts a new
        // pair. The same gap completes that pair below, once the interval is 500.
        QVERIFY(!recognizer.activate());
        recognizer.setInterval(500);
        now += 300;
        QVERIFY(recognizer.activate());
    }
};

QTEST_GUILESS_MAIN(tst_DoubleActivation)
#include "tst_DoubleActivation.moc"
