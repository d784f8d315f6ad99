#include "E2eProgram.h"
#include "MarkedProcesses.h"
#include "XvfbServer.h"

#include <QFile>
#include <QTest>

// Started on an X display with no session bus (a window manager started by startx), the program must not have
// the D-Bus libraries start one: such a bus and its launcher would outlive the program and the X server.
class tst_NoStrayProcesses : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_x{QStringLiteral("640x480x24")};

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), "Xvfb could not be started"); }

    void nothingOutlivesTheProgram()
    {
        E2eProgram program(m_x.environment());
        // E2eProgram gives no DBUS_SESSION_BUS_ADDRESS and a runtime folder without a bus socket.
        QVERIFY(!program.environment().contains("DBUS_SESSION_BUS_ADDRESS"));
        program.install(QStringLiteral("Wall"));
        QProcess* running = program.start(QStringLiteral("Wall"));
        QTRY_VERIFY_WITH_TIMEOUT(program.isListening(QStringLiteral("Wall")), 15000);
        // A second start shows the main window, with everything that reaches for the bus by then.
        QCOMPARE(program.runToEnd(QStringLiteral("Wall")), 0);
        running->terminate();
        QVERIFY(running->waitForFinished(10000));

        // Whatever the program started carries its home in its environment.
        const QByteArray mark = "HOME=" + program.homeFolder().toLocal8Bit();
        const QList<qint64> left = MarkedProcesses::find(mark);
        QStringList names;
        for (const qint64 pid : left) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            names.append(comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                                                        : QString::number(pid));
        }
        MarkedProcesses::end(mark);
        QVERIFY2(left.isEmpty(), qPrintable("left behind: " + names.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(tst_NoStrayProcesses)
#include "tst_NoStrayProcesses.moc"
