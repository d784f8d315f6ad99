#include "E2eProgram.h"
#include "TrayHost.h"
#include "XvfbServer.h"

#include <QFile>
#include <QTest>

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
        const QByteArray ini = [&] {
            QFile file(program.path(QStringLiteral("Wall.ini")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(ini.startsWith("[Wall]\nTop="));
    }
};

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_Startup.moc"
