#include "E2eProgram.h"
#include "FakeIdleCompositor.h"
#include "SwaySession.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>

#include <unistd.h>

// The inactivity watch of the real program in a Wayland session, Debian's sway on its headless backend: the
// viewer ("Visu") opens three seconds after the last input typed through the compositor, whether the program runs
// on Wayland itself or on Xwayland; in a session whose compositor offers no idle notification, and without
// the desktop's idle monitor, nothing can see the input and the viewer never opens by itself.
class tst_InactivityOnSway : public QObject
{
    Q_OBJECT

private:
    SwaySession m_sway;

    bool viewerShown() const { return m_sway.windowTitles().contains(QStringLiteral("Visu")); }

    // Installs a copy under the name with one small picture, the watch on after three seconds or off, and starts it
    // on the platform; gives it once its main window is managed.
    QProcess* startCopy(E2eProgram& program, const QString& name, bool watch, const QString& platform)
    {
        program.install(name);
        const QString picture = program.path(QStringLiteral("small.bmp"));
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(picture, "BMP");
        if (!writeTestFile(program.path(name + QStringLiteral(".ini")),
                           "[" + name.toLatin1() + "]\nInactivity=" + QByteArray(watch ? "1" : "0") +
                               "\nInactiviteSec=3\n[FileList]\n1=" + picture.toLocal8Bit() + "\n"))
            return nullptr;
        program.setEnv(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (m_sway.uid() >= 0 && !program.setUser(uint(m_sway.uid()), uint(m_sway.uid())))
            return nullptr;
        const qsizetype before = m_sway.windowTitles().count(QStringLiteral("Quorvelle"));
        QProcess* process = program.start(name);
        if (!QTest::qWaitFor([&] { return m_sway.windowTitles().count(QStringLiteral("Quorvelle")) > before; }, 15000))
            return nullptr;
        return process;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_sway.start(), "sway could not be started"); }

    void typingKeepsTheViewerAway_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::newRow("Wayland") << "wayland";
        QTest::newRow("Xwayland") << "xcb";
    }
    void typingKeepsTheViewerAway()
    {
        QFETCH(QString, platform);
        const QString wayland = m_sway.environment().value(QStringLiteral("WAYLAND_DISPLAY"));
        // The input goes to a native Wayland window, as most of a Wayland session's are: a copy without the
        // watch, started first, is focused again once the watched copy's window is up beside it.
        E2eProgram other(m_sway.environment());
        other.setEnv(QStringLiteral("WAYLAND_DISPLAY"), wayland);
        QVERIFY(startCopy(other, QStringLiteral("Other"), false, QStringLiteral("wayland")));
        E2eProgram program(m_sway.environment());
        program.setEnv(QStringLiteral("WAYLAND_DISPLAY"), wayland);
        QProcess* wall = startCopy(program, QStringLiteral("Wall"), true, platform);
        QVERIFY(wall);
        QVERIFY(m_sway.command(QStringLiteral("focus left")));
        // Typing twice a second for six seconds (two delays) keeps the viewer away.
        QElapsedTimer elapsed;
        elapsed.start();
        bool opened = false;
        while (elapsed.elapsed() < 6000 && !opened) {
            QVERIFY(m_sway.type(QStringLiteral("b")));
            QTest::qWait(500);
            opened = viewerShown();
        }
        QVERIFY(!opened);
        // Once the typing stops, the viewer opens.
        QTRY_VERIFY_WITH_TIMEOUT(viewerShown(), 10000);
        QCOMPARE(wall->state(), QProcess::Running);
    }

    void noIdleSourceNeverOpensTheViewer()
    {
        // The session's compositor here is one with a seat and no idle notification; the program runs on
        // Xwayland, which would see only its own windows, and has no session bus for an idle monitor.
        FakeIdleCompositor compositor(FakeIdleCompositor::Globals{true, false, false});
        QVERIFY(compositor.start());
        if (m_sway.uid() >= 0) {
            const QByteArray socket = QFile::encodeName(compositor.socketPath());
            const QByteArray folder = socket.left(socket.lastIndexOf('/'));
            QVERIFY(::chown(folder.constData(), uid_t(m_sway.uid()), gid_t(m_sway.uid())) == 0);
            QVERIFY(::chown(socket.constData(), uid_t(m_sway.uid()), gid_t(m_sway.uid())) == 0);
        }
        E2eProgram program(m_sway.environment());
        program.setEnv(QStringLiteral("WAYLAND_DISPLAY"), compositor.socketPath());
        QProcess* wall = startCopy(program, QStringLiteral("Wall"), true, QStringLiteral("xcb"));
        QVERIFY(wall);
        // Two delays without input: the viewer stays closed, the program runs on.
        QTest::qWait(6000);
        QVERIFY(!viewerShown());
        QCOMPARE(wall->state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(tst_InactivityOnSway)
#include "tst_InactivityOnSway.moc"
