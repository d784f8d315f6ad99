#include "DesktopRotation.h"
#include "DesktopSession.h"
#include "XvfbServer.h"

#include <QStandardPaths>
#include <QTest>

// GNOME Shell 43 on Xvfb (X11 mode) set to show no picture, only its colour; the program rotates three pictures
// every 2 s for 30 changes. The screen must show every one of them, never the desktop's colour in between.
// GNOME Shell is heavy to install and start: scripts/check-gnome runs this suite.
class tst_GnomeShell : public QObject
{
    Q_OBJECT

private:
    static constexpr int Changes = 30;
    const QSize m_screen{800, 600};
    XvfbServer m_x{QStringLiteral("800x600x24")};

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), "Xvfb could not be started"); }

    void everyChangeShows()
    {
        QVERIFY2(!QStandardPaths::findExecutable("gnome-shell").isEmpty(),
                 "gnome-shell is missing: scripts/check-gnome installs it");
        DesktopSession session(m_x.environment());
        session.setEnv("XDG_CURRENT_DESKTOP", "GNOME");
        // GNOME Shell asks the system bus for its session; one of its own answers that nothing is there.
        QVERIFY(session.startBuses(true));
        QVERIFY(session.run("gsettings", {"set", "org.gnome.desktop.background", "picture-options", "'none'"}));
        QVERIFY(session.run("gsettings", {"set", "org.gnome.desktop.background", "primary-color", "'#3c5a28'"}));
        QVERIFY(session.start("gnome-shell", {"--x11", "--replace", "--sm-disable"}));
        // Once started it opens its overview, which covers the background: wait for it, then close it.
        const auto overview = [&session](const QStringList& call) {
            return QString::fromUtf8(session
                                         .run("gdbus", QStringList{"call", "--session", "--dest", "org.gnome.Shell",
                                                                   "--object-path", "/org/gnome/Shell", "--method"} +
                                                           call)
                                         .value_or("failed"));
        };
        const QStringList get = {"org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", "OverviewActive"};
        QTRY_VERIFY_WITH_TIMEOUT(overview(get).contains("true"), 60000);
        overview({"org.freedesktop.DBus.Properties.Set", "org.gnome.Shell", "OverviewActive", "<false>"});
        QTRY_VERIFY_WITH_TIMEOUT(overview(get).contains("false"), 10000);
        const std::optional<QRgb> plain = DesktopRotation::waitForDesktop(m_x.display());
        QVERIFY2(plain, "GNOME Shell did not settle");
        for (const QRgb picture : DesktopRotation::colours()) {
            QVERIFY2(*plain != picture, "GNOME Shell should show its own colour before the program starts");
        }

        const RotationRecorder::Result result = DesktopRotation::run(session, m_x.display(), m_screen, Changes);
        qInfo("GNOME Shell: %s", qPrintable(DesktopRotation::describe(result)));
        QVERIFY2(result.changes == Changes && result.shown == Changes && result.flashes == 0,
                 qPrintable(DesktopRotation::describe(result)));
        QVERIFY2(session.stop(), "a process of the desktop session outlived it");
    }
};

QTEST_GUILESS_MAIN(tst_GnomeShell)
#include "tst_GnomeShell.moc"
