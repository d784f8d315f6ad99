#include "XvfbServer.h"
#include "platform/linux/RandrScreenChangeWatch.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// RandR's notifications of an X server of the test's own: a new mode and a root window resized alone are told;
// a server that cannot be reached leaves the watch inactive.
class tst_RandrScreenChangeWatch : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_x{QStringLiteral("1600x1200x24")};

    bool xrandr(const QStringList& args) const { return m_x.runClient(QStringLiteral("xrandr"), args); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), "Xvfb could not be started"); }

    void resizedScreenIsTold()
    {
        RandrScreenChangeWatch watch(m_x.display());
        QVERIFY(watch.isActive());
        QSignalSpy changed(&watch, &ScreenChangeWatch::screenChanged);
        // The output keeps its mode: only the root window grows, which Qt's screens do not report.
        QVERIFY(xrandr({QStringLiteral("--newmode"), QStringLiteral("qv800x600"), QStringLiteral("0"),
                        QStringLiteral("800"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                        QStringLiteral("600"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
        QVERIFY(xrandr({QStringLiteral("--addmode"), QStringLiteral("screen"), QStringLiteral("qv800x600")}));
        QVERIFY(xrandr({QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--mode"),
                        QStringLiteral("qv800x600"), QStringLiteral("--fb"), QStringLiteral("800x600")}));
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 5000);
        changed.clear();
        QVERIFY(xrandr({QStringLiteral("--fb"), QStringLiteral("1200x900")}));
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 5000);
    }

    void unreachableServerIsInactive_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("empty") << QString();
        QTest::newRow("no server") << QStringLiteral(":250");
    }
    void unreachableServerIsInactive()
    {
        QFETCH(QString, display);
        RandrScreenChangeWatch watch(display);
        QVERIFY(!watch.isActive());
    }
};

QTEST_GUILESS_MAIN(tst_RandrScreenChangeWatch)
#include "tst_RandrScreenChangeWatch.moc"
