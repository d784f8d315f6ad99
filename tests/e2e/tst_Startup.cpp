#include "E2eProgram.h"
#include "PrivateDBus.h"
#include "TrayHost.h"
#include "XvfbServer.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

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

    // The main window: titled like the tray icon's embedded window, told apart from it by its size.
    static QString mainWindow(const E2eProgram& program)
    {
        for (const QString& id : program.visibleWindows(QStringLiteral("^Quorvelle$"))) {
            if (!program.tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id})
                     .contains(QStringLiteral("Geometry: 22x22")))
                return id;
        }
        return {};
    }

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
                window = mainWindow(program);
                return !window.isEmpty();
            },
            10000);
        return shown ? first : nullptr;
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
        QTRY_VERIFY_WITH_TIMEOUT(!mainWindow(program).isEmpty(), 10000);
        const QString id = mainWindow(program);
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
        const auto iconEmbedded = [&] {
            const QStringList ids =
                program
                    .tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                      QStringLiteral("--class"), QStringLiteral("^Wall!$")})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& id : ids) {
                if (program.tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id})
                        .contains(QStringLiteral("Geometry: 22x22")))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(iconEmbedded(), 15000);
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
        QVERIFY(program.runAsUser(65534, 65534));
        program.setEnv(QStringLiteral("XDG_RUNTIME_DIR"), QString());
        QProcess* first = program.start(QStringLiteral("Wall"));
        QTRY_VERIFY_WITH_TIMEOUT(program.isListening(QStringLiteral("Wall")), 15000);
        QVERIFY(program.socketPath(QStringLiteral("Wall")).startsWith(program.userHome() + QStringLiteral("/tmp/")));
        QCOMPARE(program.runToEnd(QStringLiteral("Wall")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!mainWindow(program).isEmpty(), 10000);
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
        QString window;
        QVERIFY(startAndShow(program, QStringLiteral("Wall"), window));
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
        // A close request sent in the very moment the window maps can go unnoticed on a loaded machine: ask
        // again, as a user clicks again, until the question shows.
        QVERIFY(QTest::qWaitFor(
            [&] {
                program.sendDeleteWindow(window);
                return QTest::qWaitFor(
                    [&] { return program.visibleWindows(QStringLiteral("^Confirmation$")).size() == 1; }, 2000);
            },
            30000));
        // The settings are written before the question is asked.
        QVERIFY(QFile::exists(program.path(QStringLiteral("Wall.ini"))));
        const QString box = program.visibleWindows(QStringLiteral("^Confirmation$")).first();
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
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
        const QByteArray ini = [&] {
            QFile file(program.path(QStringLiteral("Wall.ini")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(ini.startsWith("[Wall]\nTop="));
    }
};

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_Startup.moc"
