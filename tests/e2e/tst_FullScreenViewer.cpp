#include "E2eProgram.h"
#include "JpegTestFiles.h"
#include "TestFiles.h"
#include "X11Grab.h"
#include "XvfbServer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The full-screen viewer of the running program on a bare X server (no window manager): opened with Return in
// the picture list, it covers the whole screen with the picture centred on black, and Escape closes it.
class tst_FullScreenViewer : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_x{QStringLiteral("1024x768x24")};

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), "Xvfb could not be started"); }

    void coversTheScreen()
    {
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        // A red picture twice as wide as high: 1024 x 512 on the screen, black bands above and below.
        QImage red(400, 200, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        const QString picture = program.path(QStringLiteral("red.jpg"));
        QVERIFY(writeTestFile(picture, JpegTestFiles::Encode(red)));
        QVERIFY(writeTestFile(program.path(QStringLiteral("Wall.ini")),
                              "[FileList]\n1=" + QFile::encodeName(picture) + "\n"));

        program.start(QStringLiteral("Wall"));
        QTRY_VERIFY_WITH_TIMEOUT(program.isListening(QStringLiteral("Wall")), 15000);
        QCOMPARE(program.runToEnd(QStringLiteral("Wall")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Quorvelle$")).size(), 1, 10000);
        const QString main = program.visibleWindows(QStringLiteral("^Quorvelle$")).first();
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});

        QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Visu$")).size(), 1, 10000);
        const QString viewer = program.visibleWindows(QStringLiteral("^Visu$")).first();
        const QString geometry = program.tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), viewer});
        QVERIFY2(geometry.contains(QStringLiteral("Position: 0,0")), qPrintable(geometry));
        QVERIFY2(geometry.contains(QStringLiteral("Geometry: 1024x768")), qPrintable(geometry));

        // The picture is centred on black; the pointer is blank, so nothing else is drawn.
        const auto redAt = [&](int x, int y) {
            const QColor c = QColor::fromRgb(X11Grab::rootWindow(m_x.display()).pixel(x, y));
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };
        const auto blackAt = [&](int x, int y) {
            return X11Grab::rootWindow(m_x.display()).pixel(x, y) == qRgb(0, 0, 0);
        };
        QTRY_VERIFY_WITH_TIMEOUT(redAt(512, 384), 10000);
        QVERIFY(redAt(5, 140));
        QVERIFY(redAt(1018, 630));
        QVERIFY(blackAt(512, 100));
        QVERIFY(blackAt(512, 660));
        QVERIFY(blackAt(0, 0));

        program.tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), viewer});
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Visu$")).isEmpty(), 10000);
    }
};

QTEST_GUILESS_MAIN(tst_FullScreenViewer)
#include "tst_FullScreenViewer.moc"
