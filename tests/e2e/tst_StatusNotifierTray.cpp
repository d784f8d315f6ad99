#include "E2eProgram.h"
#include "PrivateDBus.h"
#include "StatusNotifierPanel.h"
#include "TestFiles.h"
#include "XvfbServer.h"
#include "imaging/BmpWriter.h"

#include <QFile>
#include <QTest>

// The program with a notification area of the StatusNotifierItem kind (a watcher and host written for the tests,
// on a private session bus) and no XEmbed tray: the item is named after the program, two quick activations open
// the viewer and one does nothing, and a panel that starts after the program still receives the item.
class tst_StatusNotifierTray : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_x{QStringLiteral("640x480x24")};

    // The program "Wall" with a short picture list, started on the test's X server and the given bus.
    static QProcess* startProgram(E2eProgram& program, const PrivateDBus& bus)
    {
        program.install(QStringLiteral("Wall"));
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path = program.path(QStringLiteral("p.bmp"));
        if (!writeTestFile(path, BmpWriter::Encode32(picture)) ||
            !writeTestFile(program.path(QStringLiteral("Wall.ini")), "[FileList]\n1=" + QFile::encodeName(path) + "\n"))
            return nullptr;
        program.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        return program.start(QStringLiteral("Wall"));
    }
    static QStringList windowsOfClass(const E2eProgram& program, const QString& pattern)
    {
        return program
            .tool(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), pattern})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), "Xvfb could not be started"); }

    void itemOnAHostPresentAtTheStart()
    {
        PrivateDBus bus;
        QVERIFY2(bus.start(), "dbus-daemon could not be started");
        StatusNotifierPanel panel(bus.address());
        QVERIFY(panel.startWatcher());
        panel.registerHost();
        E2eProgram program(m_x.environment());
        QVERIFY(startProgram(program, bus));

        QTRY_COMPARE_WITH_TIMEOUT(panel.items().size(), 1, 15000);
        const QString item = panel.items().constFirst();
        // Hosts list the item by the program's name, not by the running copy's key.
        QCOMPARE(panel.itemProperty(item, QStringLiteral("Id")).toString(), QStringLiteral("Quorvelle"));
        QCOMPARE(panel.itemProperty(item, QStringLiteral("Title")).toString(), QStringLiteral("Quorvelle"));
        // The tray is there: the window stays hidden.
        QVERIFY(program.visibleWindows(QStringLiteral("^Quorvelle$")).isEmpty());

        // One activation is a single click: nothing opens.
        QVERIFY(panel.activate(item));
        QTest::qWait(1500);
        QVERIFY(program.visibleWindows(QStringLiteral("^Visu$")).isEmpty());

        // Two in a row are a double click: the viewer opens, its X11 class still the running copy's key.
        QVERIFY(panel.activate(item));
        QVERIFY(panel.activate(item));
        QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Visu$")).size(), 1, 10000);
        QVERIFY(windowsOfClass(program, QStringLiteral("^Wall!$"))
                    .contains(program.visibleWindows(QStringLiteral("^Visu$")).constFirst()));
    }

    // A panel that starts after the program (at login, say): the window shows meanwhile, and the item reaches
    // the host within a second of its registering, whether the watcher was there before or comes with it.
    void hostComingAfterTheStart_data()
    {
        QTest::addColumn<bool>("watcherFirst");
        QTest::addRow("watcher without a host at the start") << true;
        QTest::addRow("no watcher at the start") << false;
    }
    void hostComingAfterTheStart()
    {
        QFETCH(bool, watcherFirst);
        PrivateDBus bus;
        QVERIFY2(bus.start(), "dbus-daemon could not be started");
        StatusNotifierPanel panel(bus.address());
        if (watcherFirst)
            QVERIFY(panel.startWatcher());
        E2eProgram program(m_x.environment());
        QVERIFY(startProgram(program, bus));
        QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Quorvelle$")).size(), 1, 15000);
        const QString window = program.visibleWindows(QStringLiteral("^Quorvelle$")).constFirst();
        QVERIFY(windowsOfClass(program, QStringLiteral("^Wall!$")).contains(window));
        QVERIFY(panel.items().isEmpty());

        if (!watcherFirst)
            QVERIFY(panel.startWatcher());
        panel.registerHost();
        QTRY_COMPARE_WITH_TIMEOUT(panel.items().size(), 1, 1000);
        QCOMPARE(panel.itemProperty(panel.items().constFirst(), QStringLiteral("Title")).toString(),
                 QStringLiteral("Quorvelle"));
    }
};

QTEST_GUILESS_MAIN(tst_StatusNotifierTray)
#include "tst_StatusNotifierTray.moc"
