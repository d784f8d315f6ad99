#include "DesktopRotation.h"
#include "DesktopSession.h"
#include "TestFiles.h"
#include "XvfbServer.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

// The program against the desktops of Debian's packages that start on Xvfb at a small cost: each desktop is set
// to show no picture, only its colour, and the program rotates three pictures every 2 s. The screen must show
// the picture of every change, never the desktop's colour nor anything else between two pictures, and every
// process of the desktop session must end with it.
class tst_Desktops : public QObject
{
    Q_OBJECT

private:
    static constexpr int Changes = 6;
    const QSize m_screen{800, 600};
    XvfbServer m_x{QStringLiteral("800x600x24")};

    static bool installed(const QStringList& programs)
    {
        for (const QString& program : programs) {
            if (QStandardPaths::findExecutable(program).isEmpty()) {
                qWarning("%s is missing: scripts/install-deps installs it", qPrintable(program));
                return false;
            }
        }
        return true;
    }

    // The desktop shows its colour: then the program rotates, and the session ends cleanly.
    void rotateOn(DesktopSession& session)
    {
        const std::optional<QRgb> plain = DesktopRotation::waitForDesktop(m_x.display());
        QVERIFY2(plain, "the desktop did not settle");
        for (const QRgb picture : DesktopRotation::colours()) {
            QVERIFY2(*plain != picture, "the desktop should show its own colour before the program starts");
        }
        const RotationRecorder::Result result = DesktopRotation::run(session, m_x.display(), m_screen, Changes);
        QVERIFY2(result.changes == Changes && result.shown == Changes && result.flashes == 0,
                 qPrintable(DesktopRotation::describe(result)));
        QVERIFY2(session.stop(), "a process of the desktop session outlived it");
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), "Xvfb could not be started"); }

    void xfce()
    {
        QVERIFY(installed({"xfwm4", "xfdesktop", "xfconf-query"}));
        DesktopSession session(m_x.environment());
        session.setEnv("XDG_CURRENT_DESKTOP", "XFCE");
        QVERIFY(session.startBuses());
        // xfdesktop maps its window only once a window manager runs.
        QVERIFY(session.start("xfwm4", {"--compositor=off"}));
        QVERIFY(session.start("xfdesktop"));
        // xfdesktop writes its properties for the screen at start: then every style becomes "none".
        QStringList styles;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QString listing = QString::fromUtf8(
                    session.run("xfconf-query", {"-c", "xfce4-desktop", "-l"}).value_or(QByteArray()));
                styles = listing.split(u'\n').filter(QRegularExpression("/image-style$"));
                return !styles.isEmpty();
            }(),
            20000);
        for (const QString& style : styles) {
            QVERIFY(session.run("xfconf-query", {"-c", "xfce4-desktop", "-p", style, "-s", "0"}));
        }
        rotateOn(session);
    }

    void lxde()
    {
        QVERIFY(installed({"pcmanfm"}));
        DesktopSession session(m_x.environment());
        session.setEnv("XDG_CURRENT_DESKTOP", "LXDE");
        QVERIFY(writeTestFile(session.configFolder() + "/pcmanfm/LXDE/desktop-items-0.conf",
                              "[*]\nwallpaper_mode=color\ndesktop_bg=#3c5a28\ndesktop_fg=#ffffff\n"));
        QVERIFY(session.startBuses());
        QVERIFY(session.start("pcmanfm", {"--desktop", "--profile", "LXDE"}));
        rotateOn(session);
    }

    void lxqt()
    {
        QVERIFY(installed({"pcmanfm-qt"}));
        DesktopSession session(m_x.environment());
        session.setEnv("XDG_CURRENT_DESKTOP", "LXQt");
        // Where an LXQt session finds pcmanfm-qt's profile for it.
        session.setEnv("XDG_CONFIG_DIRS", "/etc/xdg:/usr/share");
        QVERIFY(writeTestFile(session.configFolder() + "/pcmanfm-qt/lxqt/settings.conf",
                              "[Desktop]\nWallpaperMode=none\nBgColor=#3c5a28\n"));
        QVERIFY(session.startBuses());
        QVERIFY(session.start("pcmanfm-qt", {"--desktop", "--profile", "lxqt"}));
        rotateOn(session);
    }

    void mate()
    {
        QVERIFY(installed({"caja", "gsettings"}));
        DesktopSession session(m_x.environment());
        session.setEnv("XDG_CURRENT_DESKTOP", "MATE");
        QVERIFY(session.startBuses());
        // MATE's "no picture" is an empty file name, its colour showing instead.
        QVERIFY(session.run("gsettings", {"set", "org.mate.background", "picture-filename", "''"}));
        QVERIFY(session.run("gsettings", {"set", "org.mate.background", "primary-color", "'#3c5a28'"}));
        QVERIFY(session.start("caja", {"-n", "--force-desktop"}));
        rotateOn(session);
    }
};

QTEST_GUILESS_MAIN(tst_Desktops)
#include "tst_Desktops.moc"
