#include "E2eProgram.h"
#include "FakeSessionManager.h"
#include "PrivateDBus.h"
#include "TestFiles.h"
#include "TrayHost.h"
#include "XvfbServer.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

// The program as a user starts and quits it, on a real X server: one copy per executable name, a hidden
// start, the main window on a second start, and the quit question.
class tst_Startup : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_x{QStringLiteral("1024x768x24")};
    std::unique_ptr<TrayHost> m_tray;

    // Starts <name>, waits until it listens for later starts, then shows its window with a second start.
    static QProcess* startAndShow(E2eProgram& program, const QString& name, QString& window)
    {
        QProcess* first = program.start(name);
        if (!QTest::qWaitFor([&] { return program.isListening(name); }, 15000))
            return nullptr;
        if (program.runToEnd(name) != 0)
            return nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                window = program.mainWindow();
                return !window.isEmpty();
            },
            10000);
        return shown ? first : nullptr;
    }

    // The tray icon of <name> embedded in the tray: a 22 x 22 window of the program's class.
    static bool trayIconEmbedded(const E2eProgram& program, const QString& name)
    {
        const QStringList ids = program
                                    .tool(QStringLiteral("xdotool"),
                                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--class"), QLatin1Char('^') + name + QStringLiteral("!$")})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            if (program.tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id})
                    .contains(QStringLiteral("Geometry: 22x22")))
                return true;
        }
        return false;
    }

    // A settings file in a form the program never writes (a hexadecimal index, no placement): a save by the
    // program rewrites it in its own form.
    static void writeForeignSettings(const E2eProgram& program)
    {
        QVERIFY(writeTestFile(program.path(QStringLiteral("Wall.ini")),
                              "[Wall]\nIndex=0x2\nActif=1\nTime=3600\n[FileList]\n1=/images/a.jpg\n2=/images/b.jpg\n"
                              "3=/images/c.jpg\n"));
    }
    static bool savedByTheProgram(const E2eProgram& program)
    {
        const QByteArray ini = readTestFile(program.path(QStringLiteral("Wall.ini")));
        return ini.startsWith("[Wall]\nTop=") && ini.contains("\nIndex=2\n") && ini.contains("\nActif=1\n") &&
               ini.contains("\n[FileList]\n1=/images/a.jpg\n2=/images/b.jpg\n3=/images/c.jpg\n");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_x.start(), "Xvfb could not be started");
        m_tray = std::make_unique<TrayHost>(m_x.environment());
        QVERIFY2(m_tray->start(), "trayer could not be started");
    }

    void firstStartIsHidden()
    {
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        QProcess* first = program.start(QStringLiteral("Wall"));
        QTRY_VERIFY_WITH_TIMEOUT(program.isListening(QStringLiteral("Wall")), 15000);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(program.visibleWindows(QStringLiteral("^Quorvelle$")).isEmpty());
        QVERIFY(!QFile::exists(program.path(QStringLiteral("Wall.ini"))));
    }

    void secondStartShowsTheWindow()
    {
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        QProcess* first = program.start(QStringLiteral("Wall"));
        QTRY_VERIFY_WITH_TIMEOUT(program.isListening(QStringLiteral("Wall")), 15000);
        QCOMPARE(program.runToEnd(QStringLiteral("Wall")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!program.mainWindow().isEmpty(), 10000);
        const QString id = program.mainWindow();
        // The window's class is the running copy's key.
        QVERIFY(program.tool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_CLASS")})
                    .contains(QStringLiteral("\"Wall!\"")));
        QCOMPARE(first->state(), QProcess::Running);
        // The second start left no trace of its own.
        QVERIFY(!QFile::exists(program.path(QStringLiteral("Wall.ini"))));
    }

    void withoutATrayTheWindowShows()
    {
        m_tray->stop();
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        program.start(QStringLiteral("Wall"));
        QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Quorvelle$")).size(), 1, 15000);
        // A tray that appears later receives the icon: a small window of the program's class embedded in it.
        QVERIFY(m_tray->start());
        QTRY_VERIFY_WITH_TIMEOUT(trayIconEmbedded(program, QStringLiteral("Wall")), 15000);
    }

    void twoNamesSideBySide()
    {
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        program.install(QStringLiteral("Autre"));
        QProcess* wall = program.start(QStringLiteral("Wall"));
        QProcess* other = program.start(QStringLiteral("Autre"));
        QTRY_VERIFY_WITH_TIMEOUT(program.isListening(QStringLiteral("Wall")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(program.isListening(QStringLiteral("Autre")), 15000);
        QCOMPARE(wall->state(), QProcess::Running);
        QCOMPARE(other->state(), QProcess::Running);
    }

    void folderTakenByAnotherUserKeepsOneCopy()
    {
        // The program runs as "nobody" in a session without a runtime folder. The fixed name a private folder
        // once had in /tmp is taken in advance by another user (root here): a second start must still reach the
        // first copy instead of becoming a second one.
        if (::geteuid() != 0)
            QSKIP("running the program as another user needs root");
        const QByteArray taken = "/tmp/quorvelle-65534";
        const bool madeHere = ::mkdir(taken.constData(), 0700) == 0;
        const auto removeTaken = qScopeGuard([&] {
            if (madeHere)
                ::rmdir(taken.constData());
        });
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        QVERIFY(program.setUser(65534, 65534));
        program.setEnv(QStringLiteral("XDG_RUNTIME_DIR"), QString());
        QProcess* first = program.start(QStringLiteral("Wall"));
        QTRY_VERIFY_WITH_TIMEOUT(program.isListening(QStringLiteral("Wall")), 15000);
        QVERIFY(program.socketPath(QStringLiteral("Wall")).startsWith(program.homeFolder() + QStringLiteral("/tmp/")));
        QCOMPARE(program.runToEnd(QStringLiteral("Wall")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!program.mainWindow().isEmpty(), 10000);
        QCOMPARE(first->state(), QProcess::Running);
    }

    void silentSessionBusDoesNotHoldTheStart()
    {
        // A session bus that accepts connections and never answers: every blocking call on it would wait 25 s
        // (Qt's accessibility bridge alone makes several while the main window is built).
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        SilentBus bus(program.path(QStringLiteral("bus")));
        QVERIFY(bus.isListening());
        program.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        // The icon goes to the tray once the main window is built.
        QProcess* first = program.start(QStringLiteral("Wall"));
        QTRY_VERIFY_WITH_TIMEOUT(trayIconEmbedded(program, QStringLiteral("Wall")), 15000);
        QCOMPARE(first->state(), QProcess::Running);
    }

    void stopSignalSavesAndEnds_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("window");
        QTest::addRow("SIGTERM, in the tray") << SIGTERM << "tray";
        QTest::addRow("SIGHUP, window shown") << SIGHUP << "shown";
        QTest::addRow("SIGTERM, quit question open") << SIGTERM << "question";
    }
    void stopSignalSavesAndEnds()
    {
        // At logout the session's processes get SIGTERM (SIGHUP when the terminal or the session goes): the
        // settings are saved as a close saves them, nothing is asked, and the program ends.
        QFETCH(int, signalNumber);
        QFETCH(QString, window);
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        writeForeignSettings(program);
        QProcess* first = nullptr;
        if (window == QLatin1String("tray")) {
            first = program.start(QStringLiteral("Wall"));
            QTRY_VERIFY_WITH_TIMEOUT(program.isListening(QStringLiteral("Wall")), 15000);
        } else {
            QString id;
            first = startAndShow(program, QStringLiteral("Wall"), id);
            QVERIFY(first);
            if (window == QLatin1String("question")) {
                QVERIFY(!program.closeUntilQuitQuestion(id).isEmpty());
                // The close saved already; what the signal saves must come after.
                writeForeignSettings(program);
            }
        }
        QCOMPARE(::kill(pid_t(first->processId()), signalNumber), 0);
        QVERIFY(first->waitForFinished(10000));
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(savedByTheProgram(program));
    }

    void sessionManagerEndsTheSession()
    {
        // The desktop's session manager at logout: save yourself (data and state, shutting down, any interaction
        // allowed), then die. The main window is shown: a close of it would ask the quit question.
        FakeSessionManager manager;
        QVERIFY(manager.start());
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        writeForeignSettings(program);
        program.setEnv(QStringLiteral("SESSION_MANAGER"), manager.address());
        QString window;
        QProcess* first = startAndShow(program, QStringLiteral("Wall"), window);
        QVERIFY(first);
        QTRY_COMPARE_WITH_TIMEOUT(manager.clientCount(), 1, 10000);

        manager.endSession();
        QTRY_COMPARE_WITH_TIMEOUT(manager.savesDone(), 1, 10000);
        QCOMPARE(manager.failedSaves(), 0);
        QCOMPARE(manager.interactionRequests(), 0);
        QVERIFY(savedByTheProgram(program));
        // The program starts with the session through its own autostart entry only: never restarted by the
        // manager (SmRestartNever).
        QCOMPARE(manager.restartHints(), QList<int>{3});
        // Until told to die the program runs on: the logout may still be cancelled.
        QCOMPARE(first->state(), QProcess::Running);

        writeForeignSettings(program);
        manager.die();
        QVERIFY(first->waitForFinished(10000));
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(savedByTheProgram(program));
    }

    void quitQuestion_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<bool>("windowVisible");
        QTest::newRow("Oui (Return)") << "Return" << true << false;
        QTest::newRow("Non (Alt+N)") << "alt+n" << false << false;
        QTest::newRow("Annuler (Escape)") << "Escape" << false << true;
    }
    void quitQuestion()
    {
        QFETCH(QString, keys);
        QFETCH(bool, ends);
        QFETCH(bool, windowVisible);
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        QString window;
        QProcess* first = startAndShow(program, QStringLiteral("Wall"), window);
        QVERIFY(first);
        const QString box = program.closeUntilQuitQuestion(window);
        QVERIFY(!box.isEmpty());
        // The settings are written before the question is asked.
        QVERIFY(QFile::exists(program.path(QStringLiteral("Wall.ini"))));
        program.pressKeys(box, keys);
        QTRY_VERIFY_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Confirmation$")).isEmpty(), 10000);
        if (ends) {
            QVERIFY(first->waitForFinished(10000));
            QCOMPARE(first->exitStatus(), QProcess::NormalExit);
            QCOMPARE(first->exitCode(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Quorvelle$")).size(),
                                      windowVisible ? 1 : 0, 10000);
            QCOMPARE(first->state(), QProcess::Running);
        }
        const QByteArray ini = readTestFile(program.path(QStringLiteral("Wall.ini")));
        QVERIFY(ini.startsWith("[Wall]\nTop="));
    }
};

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_Startup.moc"
