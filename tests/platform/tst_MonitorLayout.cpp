/*
 * Checks MonitorLayout::choose, which takes a screen size and two optional lists of monitors. The
 * first list that still has a monitor after cutting to the screen wins; failing both, one monitor
 * covers the whole screen. In a valid layout exactly one monitor is primary, and its rectangle is
 * what primary() returns. A screen without area gives an invalid layout with an empty primary
 * rectangle.
 */
#include "platform/MonitorLayout.h"

#include <QTest>

using MonitorList = std::optional<QList<Monitor>>;
// Qt's meta-type system must know these types before addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(Monitor)
Q_DECLARE_METATYPE(MonitorList)

// Which of the window system's reports the layout comes from, and how its monitors are cleaned up.
class tst_MonitorLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choose_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<MonitorList>("monitors");
        QTest::addColumn<MonitorList>("crtcs");
        QTest::addColumn<QList<Monitor>>("expected");

        const QSize screen(4000, 2000);
        const Monitor left{QRect(0, 0, 1920, 1080), false};
        const Monitor right{QRect(1920, 200, 2080, 1440), true};
        const Monitor crtc{QRect(0, 0, 1280, 1024), false};
        const QList<Monitor> whole{{QRect(0, 0, 4000, 2000), true}};

        QTest::newRow("monitors first, their primary kept")
            << screen << MonitorList(QList<Monitor>{left, right}) << MonitorList(QList<Monitor>{crtc})
            << QList<Monitor>{left, right};
        // An empty list is passed over like an absent one. The CRTC comes unmarked, so the choice
        // makes it primary.
        QTest::newRow("no monitors listed: the CRTCs")
            << screen << MonitorList(QList<Monitor>{}) << MonitorList(QList<Monitor>{crtc})
            << QList<Monitor>{{crtc.geometry, true}};
        QTest::newRow("monitors unknown to the server: the CRTCs")
            << screen << MonitorList() << MonitorList(QList<Monitor>{crtc, right}) << QList<Monitor>{crtc, right};
        QTest::newRow("neither: the whole screen") << screen << MonitorList() << MonitorList() << whole;
        QTest::newRow("nothing active: the whole screen")
            << screen << MonitorList(QList<Monitor>{}) << MonitorList(QList<Monitor>{}) << whole;
        // x = 4000 is the first column past a screen 4000 wide, so cutting leaves nothing and the
        // list counts as empty.
        QTest::newRow("monitors all outside the screen: the CRTCs")
            << screen << MonitorList(QList<Monitor>{{QRect(4000, 0, 800, 600), true}})
            << MonitorList(QList<Monitor>{crtc}) << QList<Monitor>{{crtc.geometry, true}};
        // The first loses 920 columns and 580 rows: 3000 + 1920 passes 4000, 1500 + 1080 passes
        // 2000. The second has no width and goes, though it was primary, so the mark passes to the
        // first one left. The third keeps 600 - 100 = 500 by 400 - 50 = 350 from the corner.
        QTest::newRow("cut to the screen, empty ones dropped")
            << screen
            << MonitorList(QList<Monitor>{{QRect(3000, 1500, 1920, 1080), false},
                                          {QRect(10, 10, 0, 500), true},
                                          {QRect(-100, -50, 600, 400), false}})
            << MonitorList() << QList<Monitor>{{QRect(3000, 1500, 1000, 500), true}, {QRect(0, 0, 500, 350), false}};
        // Later marks are cleared: only the first primary in list order stays.
        QTest::newRow("two primaries: the first one")
            << screen << MonitorList(QList<Monitor>{left, right, {QRect(0, 1080, 800, 600), true}}) << MonitorList()
            << QList<Monitor>{left, right, {QRect(0, 1080, 800, 600), false}};
    }
    void choose()
    {
        QFETCH(QSize, screen);
        QFETCH(MonitorList, monitors);
        QFETCH(MonitorList, crtcs);
        QFETCH(QList<Monitor>, expected);
        const MonitorLayout layout = MonitorLayout::choose(screen, monitors, crtcs);
        QVERIFY(layout.isValid());
        QCOMPARE(layout.screen, screen);
        QCOMPARE(layout.monitors, expected);
        int primaries = 0;
        for (const Monitor& monitor : layout.monitors)
            primaries += monitor.primary ? 1 : 0;
        QCOMPARE(primaries, 1);
    }

    void emptyScreenGivesNoLayout()
    {
        const MonitorLayout layout =
            MonitorLayout::choose(QSize(0, 768), QList<Monitor>{{QRect(0, 0, 1024, 768), true}}, std::nullopt);
        QVERIFY(!layout.isValid());
        QVERIFY(layout.primary().isEmpty());
        // A default QSize is -1 by -1, so it is refused like the zero width above.
        QVERIFY(!MonitorLayout::singleMonitor(QSize()).isValid());
    }

    void primaryRectangle()
    {
        const MonitorLayout layout = MonitorLayout::choose(
            QSize(3000, 1000), QList<Monitor>{{QRect(0, 0, 1000, 800), false}, {QRect(1000, 0, 2000, 1000), true}},
            std::nullopt);
        // The marked monitor is second in the list, so returning the first would fail here.
        QCOMPARE(layout.primary(), QRect(1000, 0, 2000, 1000));
        QCOMPARE(MonitorLayout::singleMonitor(QSize(800, 600)).primary(), QRect(0, 0, 800, 600));
    }
};

QTEST_GUILESS_MAIN(tst_MonitorLayout)
#include "tst_MonitorLayout.moc"
