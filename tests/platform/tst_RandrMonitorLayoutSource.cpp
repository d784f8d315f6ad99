/*
 * Sets up monitors with xrandr on a private Xvfb server and compares them with the layout that
 * RandrMonitorLayoutSource returns. One server serves the whole suite: initTestCase starts it, and
 * the slots then run in the order of their declaration. That order matters, because monitors A and
 * B must have been set before a later step can delete them. The last test needs no server and asks
 * for displays that cannot be reached.
 */
#include "XvfbServer.h"
#include "platform/linux/RandrMonitorLayoutSource.h"

#include <QProcess>
#include <QTest>

#include <algorithm>

// The monitors an X server of the test's own reports through RandR, as xrandr sets them.
class tst_RandrMonitorLayoutSource : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_x{QStringLiteral("2000x1200x24")};

    bool xrandr(const QStringList& args) const { return m_x.runClient(QStringLiteral("xrandr"), args); }

    // Orders by x and then by y, so that comparisons do not depend on the order in which the
    // server lists its monitors. The list is taken by value, which leaves the caller's own
    // untouched.
    static QList<Monitor> sorted(QList<Monitor> monitors)
    {
        std::sort(monitors.begin(), monitors.end(), [](const Monitor& a, const Monitor& b) {
            return a.geometry.x() != b.geometry.x() ? a.geometry.x() < b.geometry.x() : a.geometry.y() < b.geometry.y();
        });
        return monitors;
    }

private Q_SLOTS:
    // When this fails, Qt Test does not run the test slots, so none of them meets a missing
    // server.
    void initTestCase() { QVERIFY2(m_x.start(), "Xvfb could not be started"); }

    // The suite's steps build on each other: the server keeps what each one set.
    void wholeScreenBeforeAnyMonitorIsSet()
    {
        const MonitorLayout layout = RandrMonitorLayoutSource(m_x.display()).Current();
        QCOMPARE(layout.screen, QSize(2000, 1200));
        QCOMPARE(layout.monitors, (QList<Monitor>{{QRect(0, 0, 2000, 1200), true}}));
    }

    void monitorsAsSet()
    {
        // xrandr reads the geometry as width in pixels/millimetres x height in pixels/millimetres
        // + x + y, so 800/200x600/150+0+0 is expected back as QRect(0, 0, 800, 600).
        QVERIFY(xrandr({QStringLiteral("--setmonitor"), QStringLiteral("A"), QStringLiteral("800/200x600/150+0+0"),
                        QStringLiteral("screen")}));
        // The asterisk marks the monitor as primary and is not part of its name, which is why it
        // is deleted as B later. The word none ties it to no output.
        QVERIFY(xrandr({QStringLiteral("--setmonitor"), QStringLiteral("*B"), QStringLiteral("600/150x800/200+900+100"),
                        QStringLiteral("none")}));
        const MonitorLayout layout = RandrMonitorLayoutSource(m_x.display()).Current();
        QCOMPARE(layout.screen, QSize(2000, 1200));
        QCOMPARE(sorted(layout.monitors),
                 (QList<Monitor>{{QRect(0, 0, 800, 600), false}, {QRect(900, 100, 600, 800), true}}));
        QCOMPARE(layout.primary(), QRect(900, 100, 600, 800));
    }

    // With the output off and the monitors gone, RandR lists no monitor and no CRTC shows anything: the whole
    // root window is the one monitor.
    void nothingActiveGivesTheWholeScreen()
    {
        QVERIFY(xrandr({QStringLiteral("--delmonitor"), QStringLiteral("A")}));
        QVERIFY(xrandr({QStringLiteral("--delmonitor"), QStringLiteral("B")}));
        // The new size differs from the 2000x1200 of the start, so the expected rectangle can only
        // come from the current root window.
        QVERIFY(xrandr({QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--off"),
                        QStringLiteral("--fb"), QStringLiteral("1800x1000")}));
        const MonitorLayout layout = RandrMonitorLayoutSource(m_x.display()).Current();
        QCOMPARE(layout.monitors, (QList<Monitor>{{QRect(0, 0, 1800, 1000), true}}));
        // Turns the output on again and restores the starting size, as the server outlives this
        // step.
        QVERIFY(xrandr({QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--auto"),
                        QStringLiteral("--fb"), QStringLiteral("2000x1200")}));
    }

    void unreachableServerGivesNoLayout_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("empty") << QString();
        QTest::newRow("no server") << QStringLiteral(":250");
    }
    void unreachableServerGivesNoLayout()
    {
        QFETCH(QString, display);
        QVERIFY(!RandrMonitorLayoutSource(display).Current().isValid());
    }
};

QTEST_GUILESS_MAIN(tst_RandrMonitorLayoutSource)
#include "tst_RandrMonitorLayoutSource.moc"
