#include "E2eProgram.h"
#include "JpegTestFiles.h"
#include "TestFiles.h"
#include "TrayHost.h"
#include "XvfbServer.h"

#include <QFile>
#include <QTest>

// The command line of the built program on a real X server with a tray: --help and --version answer without a
// display, a wrong option starts nothing, and each command is carried out by the running copy, or by a new copy
// when none runs.
class tst_CommandLineOptions : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_x{QStringLiteral("1024x768x24")};
    std::unique_ptr<TrayHost> m_tray;

    // The program "Wall" with two pictures of different shapes (their wallpapers differ), the first one current,
    // the rotation on or off with a period of an hour.
    static void prepare(E2eProgram& program, bool active)
    {
        program.install(QStringLiteral("Wall"));
        const QString wide = program.path(QStringLiteral("wide.jpg"));
        const QString tall = program.path(QStringLiteral("tall.jpg"));
        QVERIFY(writeTestFile(wide, JpegTestFiles::SyntheticJpeg(640, 360)));
        QVERIFY(writeTestFile(tall, JpegTestFiles::SyntheticJpeg(240, 480)));
        QVERIFY(writeTestFile(program.path(QStringLiteral("Wall.ini")),
                              "[Wall]\nIndex=0\nActif=" + QByteArray(active ? "1" : "0") +
                                  "\nTime=3600\n[FileList]\n1=" + wide.toUtf8() + "\n2=" + tall.toUtf8() + "\n"));
    }

    // The rotation's state as the settings file holds it: "1", "0", or empty without the key.
    static QByteArray savedActiveFlag(const E2eProgram& program)
    {
        for (const QByteArray& line : readTestFile(program.path(QStringLiteral("Wall.ini"))).split('\n')) {
            if (line.startsWith("Actif="))
                return line.mid(6);
        }
        return {};
    }

    // Asks the shown main window to close: the settings are saved before the quit question, which is answered
    // with the keys (Return quits, Escape cancels). Gives the rotation's state as saved.
    static QByteArray closeAndAnswer(const E2eProgram& program, const QString& window, const QString& keys)
    {
        const QString box = program.closeUntilQuitQuestion(window);
        if (box.isEmpty())
            return "no question";
        const QByteArray flag = savedActiveFlag(program);
        program.pressKeys(box, keys);
        return flag;
    }

    // The window's icon, which tells the rotation's state.
    static QString windowIcon(const E2eProgram& program, const QString& window)
    {
        return program.tool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")});
    }

    // Runs a later start with the command; it hands over to the running copy and ends at once.
    static void send(E2eProgram& program, const QString& option)
    {
        QCOMPARE(program.runToEnd(QStringLiteral("Wall"), 15000, {option}), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_x.start(), "Xvfb could not be started");
        m_tray = std::make_unique<TrayHost>(m_x.environment());
        QVERIFY2(m_tray->start(), "trayer could not be started");
    }

    void answersAndRefusals_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addRow("--help without a display") << QStringList{"--help"} << false << 0 << "Utilisation : "
                                                  << "";
        QTest::addRow("--version without a display")
            << QStringList{"--version"} << false << 0 << "Quorvelle " QUORVELLE_VERSION "\n"
            << "";
        QTest::addRow("unknown option without a display") << QStringList{"--bogus"} << false << 1 << ""
                                                          << "quorvelle: Option inconnue \"bogus\".\n";
        QTest::addRow("unknown option") << QStringList{"--bogus"} << true << 1 << ""
                                        << "quorvelle: Option inconnue \"bogus\".\n";
        QTest::addRow("two commands") << QStringList{"--next", "--stop"} << true << 1 << ""
                                      << "quorvelle: Une seule commande à la fois : --next, --start, --stop, "
                                         "--slideshow ou --show.\n";
    }
    void answersAndRefusals()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, display);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        if (!display) {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                program.unsetEnv(QString::fromLatin1(name));
        }
        const E2eProgram::Output output = program.runCapturingOutput(QStringLiteral("Wall"), options);
        QCOMPARE(output.exitCode, exitCode);
        // The usage line names the executable as it was started.
        if (out.startsWith(QLatin1String("Utilisation")))
            QVERIFY2(output.out.startsWith((out + program.path(QStringLiteral("Wall")) + " [options]\n").toUtf8()) &&
                         output.out.contains("  --slideshow  Ouvre l'affichage plein écran.\n"),
                     output.out.constData());
        else
            QCOMPARE(QString::fromUtf8(output.out), out);
        QCOMPARE(QString::fromUtf8(output.err), err);
        // Nothing was started: no copy listens, no settings were written.
        QVERIFY(!program.isListening(QStringLiteral("Wall")));
        QVERIFY(!QFile::exists(program.path(QStringLiteral("Wall.ini"))));
    }

    void commandWhenNoCopyRuns_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addRow("--next") << "--next";
        QTest::addRow("--start") << "--start";
        QTest::addRow("--stop") << "--stop";
        QTest::addRow("--slideshow") << "--slideshow";
        QTest::addRow("--show") << "--show";
    }
    void commandWhenNoCopyRuns()
    {
        QFETCH(QString, option);
        E2eProgram program(m_x.environment());
        prepare(program, option == QLatin1String("--stop"));
        const QString bmp = program.path(QStringLiteral("Wall.bmp"));
        QProcess* first = program.start(QStringLiteral("Wall"), {option});
        QTRY_VERIFY_WITH_TIMEOUT(program.isListening(QStringLiteral("Wall")), 15000);
        if (option == QLatin1String("--next")) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bmp), 15000);
        } else if (option == QLatin1String("--slideshow")) {
            QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Visu$")).size(), 1, 15000);
        } else if (option == QLatin1String("--show")) {
            QTRY_VERIFY_WITH_TIMEOUT(!program.mainWindow().isEmpty(), 15000);
        } else {
            // The rotation's state as the quit saves it; the window is asked for once the command was carried out.
            send(program, QStringLiteral("--show"));
            QString window;
            QTRY_VERIFY_WITH_TIMEOUT(!(window = program.mainWindow()).isEmpty(), 15000);
            QCOMPARE(closeAndAnswer(program, window, QStringLiteral("Return")),
                     QByteArray(option == QLatin1String("--start") ? "1" : "0"));
            QVERIFY(first->waitForFinished(10000));
            QCOMPARE(first->exitCode(), 0);
            return;
        }
        QCOMPARE(first->state(), QProcess::Running);
        // The other commands were not carried out: the window stays hidden unless asked for, the viewer closed.
        if (option != QLatin1String("--show"))
            QVERIFY(program.mainWindow().isEmpty());
        if (option != QLatin1String("--slideshow"))
            QVERIFY(program.visibleWindows(QStringLiteral("^Visu$")).isEmpty());
        if (option != QLatin1String("--next"))
            QVERIFY(!QFile::exists(bmp));
    }

    void commandsReachTheRunningCopy()
    {
        E2eProgram program(m_x.environment());
        prepare(program, false);
        const QString bmp = program.path(QStringLiteral("Wall.bmp"));
        QProcess* first = program.start(QStringLiteral("Wall"));
        QTRY_VERIFY_WITH_TIMEOUT(program.isListening(QStringLiteral("Wall")), 15000);

        // --next: the second picture becomes the wallpaper, then the first again.
        send(program, QStringLiteral("--next"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bmp), 15000);
        QByteArray wallpaper;
        QTRY_VERIFY_WITH_TIMEOUT((wallpaper = readTestFile(bmp)).size() > 1024 * 768 * 4, 10000);
        send(program, QStringLiteral("--next"));
        QTRY_VERIFY_WITH_TIMEOUT(readTestFile(bmp).size() == wallpaper.size() && readTestFile(bmp) != wallpaper, 15000);
        QVERIFY(program.mainWindow().isEmpty());

        // --slideshow: the viewer; Escape closes it.
        send(program, QStringLiteral("--slideshow"));
        QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Visu$")).size(), 1, 15000);
        program.pressKeys(program.visibleWindows(QStringLiteral("^Visu$")).value(0), QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Visu$")).isEmpty(), 10000);

        // --show: the main window.
        QVERIFY(program.mainWindow().isEmpty());
        send(program, QStringLiteral("--show"));
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(!(window = program.mainWindow()).isEmpty(), 15000);

        // --start: the window's icon turns to the active one; a close request saves the settings before its
        // question, which is cancelled.
        const QString inactiveIcon = windowIcon(program, window);
        QVERIFY(!inactiveIcon.isEmpty());
        send(program, QStringLiteral("--start"));
        QTRY_VERIFY_WITH_TIMEOUT(windowIcon(program, window) != inactiveIcon, 10000);
        QCOMPARE(closeAndAnswer(program, window, QStringLiteral("Escape")), QByteArray("1"));
        QTRY_VERIFY_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Confirmation$")).isEmpty(), 10000);

        // --stop, then a quit.
        send(program, QStringLiteral("--stop"));
        QTRY_COMPARE_WITH_TIMEOUT(windowIcon(program, window), inactiveIcon, 10000);
        QCOMPARE(closeAndAnswer(program, window, QStringLiteral("Return")), QByteArray("0"));
        QVERIFY(first->waitForFinished(10000));
        QCOMPARE(first->exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_CommandLineOptions)
#include "tst_CommandLineOptions.moc"
