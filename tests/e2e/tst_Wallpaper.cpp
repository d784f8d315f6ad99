#include "E2eProgram.h"
#include "JpegTestFiles.h"
#include "TestFiles.h"
#include "XvfbServer.h"
#include "imaging/BmpReader.h"

#include <QFile>
#include <QTest>

// A double click on a list entry makes it the wallpaper of a bare X server: the bitmap beside the executable
// and the root window show the same pixels.
class tst_Wallpaper : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_x{QStringLiteral("1024x768x24")};

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), "Xvfb could not be started"); }

    void doubleClickSetsTheRootWindow()
    {
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        const QString picture = program.path(QStringLiteral("photo 1.jpg"));
        QVERIFY(writeTestFile(picture, JpegTestFiles::SyntheticJpeg(1920, 1080)));
        QVERIFY(
            writeTestFile(program.path(QStringLiteral("Wall.ini")),
                          "[Wall]\nTop=0\nLeft=0\nWidth=400\nHeight=300\n[FileList]\n1=" + picture.toUtf8() + "\n"));

        program.start(QStringLiteral("Wall"));
        QTRY_VERIFY_WITH_TIMEOUT(program.isListening(QStringLiteral("Wall")), 15000);
        QCOMPARE(program.runToEnd(QStringLiteral("Wall")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Quorvelle$")).size(), 1, 10000);
        const QString window = program.visibleWindows(QStringLiteral("^Quorvelle$")).first();

        // The first entry sits just below the 29-pixel tool bar, at the list's left.
        program.tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                                 QStringLiteral("40"), QStringLiteral("45")});
        program.tool(QStringLiteral("xdotool"),
                     {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                      QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
        const QString bmp = program.path(QStringLiteral("Wall.bmp"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bmp), 15000);

        Bitmap written;
        QTRY_VERIFY_WITH_TIMEOUT(BmpReader::LoadFromFile(bmp, written) && written.Width() == 1024, 10000);
        QCOMPARE(written.Height(), 768);
        // The picture fills the width, with black bars above and below it.
        QCOMPARE(written.Image().pixel(500, 50), qRgb(0, 0, 0));
        QVERIFY(written.Image().pixel(500, 400) != qRgb(0, 0, 0));

        // The program's window covers the top left of the root: compare where nothing covers it.
        const QRect uncovered(600, 0, 424, 768);
        QTRY_COMPARE_WITH_TIMEOUT(program.grabRoot().copy(uncovered), written.Image().copy(uncovered), 10000);
        QVERIFY(program.tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_XROOTPMAP_ID")})
                    .contains(QStringLiteral("pixmap id")));
    }
};

QTEST_GUILESS_MAIN(tst_Wallpaper)
#include "tst_Wallpaper.moc"
