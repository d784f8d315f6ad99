#include "E2eProgram.h"
#include "PaletteColours.h"
#include "TestFiles.h"
#include "X11Grab.h"
#include "XvfbServer.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

// Reordering the picture list with the mouse in the real program on an X server: an entry dragged onto another
// takes that entry's place, and the saved list keeps the new order.
class tst_ListDragging : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_x{QStringLiteral("1024x768x24")};

    // The main window's place on the screen, from xdotool.
    static QRect windowArea(const E2eProgram& program, const QString& window)
    {
        const QString geometry = program.tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window});
        const QRegularExpressionMatch position =
            QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(geometry);
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(geometry);
        if (!position.hasMatch() || !size.hasMatch())
            return {};
        return QRect(position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(),
                     size.captured(2).toInt());
    }

    // The bounding box of the pixels in the selection's colour: the selected entry, as the screen shows it.
    static QRect selectedEntry(const QImage& shot)
    {
        const QRgb highlight = PaletteColour(QPalette::Highlight).rgb() & 0xFFFFFFu;
        QRect box;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if ((shot.pixel(x, y) & 0xFFFFFFu) == highlight)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    void pointer(const E2eProgram& program, const QStringList& args) const
    {
        program.tool(QStringLiteral("xdotool"), args);
        // The program takes the step in before the next one: a drag starts only after the pointer has moved.
        QTest::qWait(150);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), "Xvfb could not be started"); }

    void dragOntoAnEntry()
    {
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        // The first entry is the current one, hence selected when the window opens; the files need not exist.
        QVERIFY(writeTestFile(program.path(QStringLiteral("Wall.ini")),
                              "[Wall]\nTop=40\nLeft=40\nWidth=640\nHeight=480\nSepar=300\nIndex=0\nActif=0\n"
                              "Time=3600\n[FileList]\n1=/images/a.jpg\n2=/images/b.jpg\n3=/images/c.jpg\n"
                              "4=/images/d.jpg\n"));
        QProcess* running = program.start(QStringLiteral("Wall"));
        // Without a notification area the window shows at start.
        QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Quorvelle$")).size(), 1, 15000);
        const QString window = program.visibleWindows(QStringLiteral("^Quorvelle$")).constFirst();
        QRect area;
        QRect entry;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                area = windowArea(program, window);
                entry = area.isValid() ? selectedEntry(X11Grab::rootArea(m_x.display(), area)) : QRect();
                return entry.height() == 60;
            }(),
            15000);

        // Entry a (row 0) dragged onto entry c (row 2).
        const int x = area.left() + entry.left() + 100;
        const int from = area.top() + entry.top() + 30;
        const int onto = from + 2 * 60;
        pointer(program, {QStringLiteral("mousemove"), QString::number(x), QString::number(from)});
        pointer(program, {QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int y = from + 10; y <= onto; y += 20)
            pointer(program, {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
        pointer(program, {QStringLiteral("mousemove"), QString::number(x), QString::number(onto)});
        pointer(program, {QStringLiteral("mouseup"), QStringLiteral("1")});

        // The moved entry is the selected one at its new place.
        QTRY_COMPARE_WITH_TIMEOUT(selectedEntry(X11Grab::rootArea(m_x.display(), area)).top(), entry.top() + 2 * 60,
                                  10000);
        QCOMPARE(::kill(pid_t(running->processId()), SIGTERM), 0);
        QVERIFY(running->waitForFinished(10000));
        const QByteArray saved = readTestFile(program.path(QStringLiteral("Wall.ini")));
        QVERIFY2(saved.contains("\n[FileList]\n1=/images/b.jpg\n2=/images/c.jpg\n3=/images/a.jpg\n4=/images/d.jpg\n"),
                 saved.constData());
    }
};

int main(int argc, char** argv)
{
    // The suite compares the screen with the selection colour as Qt gives it, which needs a GUI application but
    // no screen of its own; the program under test gets the X server's environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    tst_ListDragging suite;
    return QTest::qExec(&suite, argc, argv);
}
#include "tst_ListDragging.moc"
