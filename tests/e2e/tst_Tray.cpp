#include "E2eProgram.h"
#include "TestFiles.h"
#include "TrayHost.h"
#include "X11Grab.h"
#include "XvfbServer.h"
#include "imaging/BmpWriter.h"

#include <QFile>
#include <QTest>

// The program in a real notification area (trayer): its icon shows the rotation state, a right press opens
// its menu, "Activer" starts the rotation and the wallpaper changes every period.
class tst_Tray : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_x{QStringLiteral("640x480x24")};
    std::unique_ptr<TrayHost> m_tray;

    // Our visible windows of the given size (the tray icon is embedded as a small window of our class).
    static QString windowOfSize(const E2eProgram& program, int width, int height)
    {
        const QStringList ids =
            program
                .tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--class"), QStringLiteral("^Wall!$")})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            const QString geometry = program.tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id});
            if (geometry.contains(QStringLiteral("Geometry: %1x%2").arg(width).arg(height)))
                return id;
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_x.start(), "Xvfb could not be started");
        m_tray = std::make_unique<TrayHost>(m_x.environment());
        QVERIFY2(m_tray->start(), "trayer could not be started");
    }

    void menuStartsTheRotation()
    {
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        QByteArray ini = "[Wall]\nTime=1\n[FileList]\n";
        for (int i = 1; i <= 9; ++i) {
            QImage picture(8, 6, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 40, 200, 220));
            const QString path = program.path(QStringLiteral("p%1.bmp").arg(i));
            QVERIFY(writeTestFile(path, BmpWriter::Encode32(picture)));
            ini += QByteArray::number(i) + "=" + path.toUtf8() + "\n";
        }
        QVERIFY(writeTestFile(program.path(QStringLiteral("Wall.ini")), ini));
        QProcess* running = program.start(QStringLiteral("Wall"));

        QString icon;
        QTRY_VERIFY_WITH_TIMEOUT(!(icon = windowOfSize(program, 22, 22)).isEmpty(), 15000);
        // The main window stays hidden: the program lives in the tray.
        QVERIFY(program.visibleWindows(QStringLiteral("^Quorvelle$")).isEmpty());
        const QString display = m_x.display();
        QImage inactive;
        QTRY_VERIFY_WITH_TIMEOUT(!(inactive = X11Grab::drawable(display, icon.toUInt())).isNull(), 5000);

        // A right press opens the menu at the cursor; "Activer" is its fifth entry.
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), icon,
                                                 QStringLiteral("11"), QStringLiteral("11")});
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("3")});
        QString menu;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList ids =
                    program
                        .tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                          QStringLiteral("--class"), QStringLiteral("^Wall!$")})
                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                for (const QString& id : ids) {
                    if (id != icon)
                        menu = id;
                }
                return !menu.isEmpty();
            }(),
            10000);
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("3")});
        for (int i = 0; i < 5; ++i)
            program.tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Down")});
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});

        // The icon turns to the active image.
        QTRY_VERIFY_WITH_TIMEOUT(X11Grab::drawable(display, icon.toUInt()) != inactive, 10000);

        // With a one-second period the wallpaper file is written again and again.
        const QString wallpaper = program.path(QStringLiteral("Wall.bmp"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(wallpaper), 10000);
        const QByteArray first = readTestFile(wallpaper);
        QTRY_VERIFY_WITH_TIMEOUT(readTestFile(wallpaper) != first, 10000);

        // Quit from the menu: the saved file holds the rotation state and the advanced position.
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), icon,
                                                 QStringLiteral("11"), QStringLiteral("11")});
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("3")});
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("3")});
        QTest::qWait(300);
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up")});
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Confirmation$")).size(), 1, 10000);
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY(running->waitForFinished(10000));
        QCOMPARE(running->exitCode(), 0);
        const QByteArray saved = readTestFile(program.path(QStringLiteral("Wall.ini")));
        QVERIFY2(saved.contains("\nActif=1\n"), saved.constData());
        // Nine one-second periods have not passed: the position moved on from the first entry without wrapping.
        QVERIFY2(!saved.contains("\nIndex=0\n"), saved.constData());
        QVERIFY(saved.contains("\nTime=1\n"));
    }

    // The tray reports the double click itself: it opens the viewer, and a single click does nothing.
    void doubleClickOpensTheViewer()
    {
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path = program.path(QStringLiteral("p.bmp"));
        QVERIFY(writeTestFile(path, BmpWriter::Encode32(picture)));
        QVERIFY(
            writeTestFile(program.path(QStringLiteral("Wall.ini")), "[FileList]\n1=" + QFile::encodeName(path) + "\n"));
        program.start(QStringLiteral("Wall"));
        QString icon;
        QTRY_VERIFY_WITH_TIMEOUT(!(icon = windowOfSize(program, 22, 22)).isEmpty(), 15000);
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), icon,
                                                 QStringLiteral("11"), QStringLiteral("11")});
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
        QTest::qWait(1000);
        QVERIFY(program.visibleWindows(QStringLiteral("^Visu$")).isEmpty());
        program.tool(QStringLiteral("xdotool"),
                     {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                      QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
        QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Visu$")).size(), 1, 10000);
    }
};

QTEST_GUILESS_MAIN(tst_Tray)
#include "tst_Tray.moc"
