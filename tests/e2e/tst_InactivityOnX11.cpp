#include "E2eProgram.h"
#include "TestFiles.h"
#include "TrayHost.h"
#include "X11Connection.h"
#include "XvfbServer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <functional>

// The inactivity watch and the screen-saver request of the real program on an X server: the viewer ("Visu")
// opens after two seconds without counted input, counted input keeps it away, other input does not; the
// server's screen saver started while our window is active opens the viewer instead.
class tst_InactivityOnX11 : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_x{QStringLiteral("640x480x24")};
    std::unique_ptr<TrayHost> m_tray;

    static QString viewer(const E2eProgram& program)
    {
        return program.visibleWindows(QStringLiteral("^Visu$")).value(0);
    }

    // Installs "Wall" with its settings file (one small picture in the list) and starts it.
    static QProcess* startWall(E2eProgram& program, bool watch)
    {
        program.install(QStringLiteral("Wall"));
        const QString picture = program.path(QStringLiteral("small.bmp"));
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(picture, "BMP");
        if (!writeTestFile(program.path(QStringLiteral("Wall.ini")),
                           "[Wall]\nInactivity=" + QByteArray(watch ? "1" : "0") +
                               "\nInactiviteSec=2\n[FileList]\n1=" + picture.toLocal8Bit() + "\n"))
            return nullptr;
        QProcess* process = program.start(QStringLiteral("Wall"));
        if (!QTest::qWaitFor([&] { return program.isListening(QStringLiteral("Wall")); }, 15000))
            return nullptr;
        return process;
    }

    // The saver state the server reports for the first screen (XCB_SCREENSAVER_STATE_*), -1 when unknown.
    int saverState() const
    {
        const Xcb::Connection connection = connectToX(m_x.display());
        if (!connection)
            return -1;
        xcb_connection_t* c = connection.get();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const Xcb::Reply<xcb_screensaver_query_info_reply_t> info(
            xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, root), nullptr));
        return info ? info->state : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_x.start(), "Xvfb could not be started");
        // A notification area, as in a user's session: the program starts hidden in it.
        m_tray = std::make_unique<TrayHost>(m_x.environment());
        QVERIFY2(m_tray->start(), "trayer could not be started");
        // A held key must give presses only; the server's own repeat would add releases of its kind.
        E2eProgram(m_x.environment()).tool(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("off")});
    }

    void init()
    {
        // Each case starts with the server's saver off.
        E2eProgram tools(m_x.environment());
        tools.tool(QStringLiteral("xset"), {QStringLiteral("s"), QStringLiteral("reset")});
    }

    void viewerOpensWithoutInput()
    {
        E2eProgram program(m_x.environment());
        QProcess* wall = startWall(program, true);
        QVERIFY(wall);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer(program).isEmpty(), 10000);
        QCOMPARE(wall->state(), QProcess::Running);
    }

    void input_data()
    {
        // One burst of input, repeated about four times a second; whether the viewer still opens meanwhile.
        QTest::addColumn<QStringList>("burst");
        QTest::addColumn<bool>("opens");
        QTest::newRow("pointer moves") << QStringList{"mousemove_relative 5 5", "mousemove_relative -- -5 -5"} << false;
        QTest::newRow("left clicks") << QStringList{"click 1"} << false;
        QTest::newRow("right clicks") << QStringList{"click 3"} << false;
        QTest::newRow("wheel") << QStringList{"click 5", "click 4"} << false;
        QTest::newRow("typing") << QStringList{"key b"} << false;
        QTest::newRow("a key held down (presses only)") << QStringList{"keydown a"} << true;
        QTest::newRow("middle clicks") << QStringList{"click 2"} << true;
        // Alt held by hand ("key alt+b" lets Alt go before b), and pressed again in each round, since the
        // first press may come before the program watches.
        QTest::newRow("Alt combinations") << QStringList{"keydown Alt_L", "key b", "keyup Alt_L"} << true;
        QTest::newRow("F10") << QStringList{"key F10"} << true;
    }
    void input()
    {
        QFETCH(QStringList, burst);
        QFETCH(bool, opens);
        E2eProgram program(m_x.environment());
        QProcess* wall = startWall(program, true);
        QVERIFY(wall);
        // Input that counts keeps the viewer away for four seconds (twice the delay) after the program is up.
        // Input that does not count goes on until the viewer opens, with room for a loaded machine.
        const qint64 inputMs = opens ? 20000 : 4000;
        // Any key closes the viewer, so a key sent just after it opened may close it before a look at the visible
        // windows finds it: whether it opened is whether its window was ever made.
        QVERIFY(program.windowsEverShown(QStringLiteral("^Visu$")).isEmpty());
        QElapsedTimer elapsed;
        elapsed.start();
        bool opened = false;
        qsizetype step = 0;
        while (elapsed.elapsed() < inputMs && !opened) {
            const QStringList args = burst.at(step++ % burst.size()).split(QLatin1Char(' '));
            program.tool(QStringLiteral("xdotool"), args);
            QTest::qWait(250);
            opened = !program.windowsEverShown(QStringLiteral("^Visu$")).isEmpty();
        }
        program.tool(QStringLiteral("xdotool"),
                     {QStringLiteral("keyup"), QStringLiteral("a"), QStringLiteral("Alt_L")});
        QCOMPARE(opened, opens);
        if (!opens) {
            // The watch is still on: once the input stops, the viewer opens.
            QTRY_VERIFY_WITH_TIMEOUT(!viewer(program).isEmpty(), 10000);
        }
        QCOMPARE(wall->state(), QProcess::Running);
    }

    void screenSaverWhileOurWindowIsActive()
    {
        E2eProgram program(m_x.environment());
        QProcess* wall = startWall(program, false);
        QVERIFY(wall);
        QCOMPARE(program.runToEnd(QStringLiteral("Wall")), 0);
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(!(window = program.visibleWindows(QStringLiteral("^Quorvelle$")).value(0)).isEmpty(),
                                 10000);
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QVERIFY(viewer(program).isEmpty());
        QCOMPARE(saverState(), int(XCB_SCREENSAVER_STATE_OFF));
        program.tool(QStringLiteral("xset"), {QStringLiteral("s"), QStringLiteral("activate")});
        // A bound for slow builds (sanitizers, other suites beside), not a speed check.
        QTRY_VERIFY_WITH_TIMEOUT(!viewer(program).isEmpty(), 30000);
        // The server's saver was reset: it is not running.
        QTRY_COMPARE_WITH_TIMEOUT(saverState(), int(XCB_SCREENSAVER_STATE_OFF), 5000);
        QCOMPARE(wall->state(), QProcess::Running);
    }

    void screenSaverWhileAnotherProgramIsInFront()
    {
        E2eProgram program(m_x.environment());
        // Started hidden: none of its windows is active.
        QProcess* wall = startWall(program, false);
        QVERIFY(wall);
        QTest::qWait(500);
        program.tool(QStringLiteral("xset"), {QStringLiteral("s"), QStringLiteral("activate")});
        QTRY_COMPARE_WITH_TIMEOUT(saverState(), int(XCB_SCREENSAVER_STATE_ON), 5000);
        // Left alone: the saver goes on and the viewer stays closed.
        QTest::qWait(1500);
        QCOMPARE(saverState(), int(XCB_SCREENSAVER_STATE_ON));
        QVERIFY(viewer(program).isEmpty());
        QCOMPARE(wall->state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(tst_InactivityOnX11)
#include "tst_InactivityOnX11.moc"
