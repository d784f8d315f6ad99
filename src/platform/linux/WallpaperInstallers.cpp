/*
 * Picks the wallpaper installer that suits the running session, judging only by the environment
 * passed in. Desktop names are tried first, then sway's socket variable, and last the display
 * server variables. An installer that works through commands gets a runner built from the same
 * environment. A session that matches nothing gets the null installer, so the caller needs no case
 * of its own for it.
 */
#include "platform/WallpaperInstallers.h"

#include "CinnamonWallpaperInstaller.h"
#include "GnomeWallpaperInstaller.h"
#include "KdeWallpaperInstaller.h"
#include "MateWallpaperInstaller.h"
#include "PcmanfmWallpaperInstaller.h"
#include "ProcessCommandRunner.h"
#include "SwayWallpaperInstaller.h"
#include "X11RootWallpaperInstaller.h"
#include "XfceWallpaperInstaller.h"
#include "platform/NullWallpaperInstaller.h"
#include "platform/XdgFolders.h"

namespace {

// Stands for the way the background is set rather than the exact desktop: budgie, unity and
// pantheon all count as Gnome.
enum class Desktop
{
    Unknown,
    Gnome,
    Cinnamon,
    Mate,
    Kde,
    Xfce,
    Lxqt,
    Lxde,
    Sway
};

// One name from XDG_CURRENT_DESKTOP or DESKTOP_SESSION, compared without case.
Desktop desktopNamed(QString name)
{
    // The table below is matched exactly, so its names must be in lower case.
    name = name.trimmed().toLower();
    // DESKTOP_SESSION is sometimes the path of the session file.
    name = name.mid(name.lastIndexOf(u'/') + 1);
    // "/usr/share/xsessions/plasma.desktop" is "plasma.desktop" by now and loses its last 8
    // characters to become "plasma".
    if (name.endsWith(QLatin1String(".desktop"))) {
        name.chop(8);
    }
    static const struct
    {
        const char16_t* name;
        Desktop desktop;
    } names[] = {
        {u"gnome", Desktop::Gnome},
        {u"unity", Desktop::Gnome},
        {u"budgie", Desktop::Gnome},
        {u"budgie-desktop", Desktop::Gnome},
        {u"pantheon", Desktop::Gnome},
        {u"gnome-classic", Desktop::Gnome},
        {u"gnome-flashback", Desktop::Gnome},
        {u"ubuntu", Desktop::Gnome},
        {u"x-cinnamon", Desktop::Cinnamon},
        {u"cinnamon", Desktop::Cinnamon},
        {u"mate", Desktop::Mate},
        {u"kde", Desktop::Kde},
        {u"plasma", Desktop::Kde},
        {u"plasmawayland", Desktop::Kde},
        {u"plasmax11", Desktop::Kde},
        {u"xfce", Desktop::Xfce},
        {u"xfce4", Desktop::Xfce},
        {u"lxqt", Desktop::Lxqt},
        {u"lxde", Desktop::Lxde},
        {u"sway", Desktop::Sway},
    };
    for (const auto& entry : names) {
        // The whole name must match, which is why "gnome-classic" has a row besides "gnome".
        if (name == QStringView(entry.name)) {
            return entry.desktop;
        }
    }
    return Desktop::Unknown;
}

Desktop desktopOf(const QProcessEnvironment& env)
{
    // A list such as "ubuntu:GNOME", most specific first: the first name we know wins.
    for (const QString& name : env.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts)) {
        if (const Desktop desktop = desktopNamed(name); desktop != Desktop::Unknown) {
            return desktop;
        }
    }
    // Asked only when the list gave no known name. The value is taken as one name and not split at
    // colons.
    if (const QString session = env.value(QStringLiteral("DESKTOP_SESSION")); !session.isEmpty()) {
        return desktopNamed(session);
    }
    return Desktop::Unknown;
}

// The user's configuration folder, then the system's, by the XDG base directory rules.
QStringList configFolders(const QProcessEnvironment& env)
{
    QStringList folders = {XdgFolders::ConfigHome(env)};
    for (const QString& folder : env.value(QStringLiteral("XDG_CONFIG_DIRS")).split(u':', Qt::SkipEmptyParts)) {
        // The XDG rules have relative paths ignored.
        if (folder.startsWith(u'/')) {
            folders.append(folder);
        }
    }
    // Still only the user's folder: XDG_CONFIG_DIRS is unset, empty or holds nothing but relative
    // paths, so the default applies.
    if (folders.size() == 1) {
        folders.append(QStringLiteral("/etc/xdg"));
    }
    return folders;
}

} // namespace

std::unique_ptr<WallpaperInstaller> CreateWallpaperInstaller(const QProcessEnvironment& env)
{
    auto runner = std::make_shared<ProcessCommandRunner>(env);
    Desktop desktop = desktopOf(env);
    // A known desktop name wins over the socket, so SWAYSOCK left in the environment of a KDE
    // session changes nothing.
    if (desktop == Desktop::Unknown && !env.value(QStringLiteral("SWAYSOCK")).isEmpty()) {
        desktop = Desktop::Sway;
    }
    // With no default label, the compiler can warn about a Desktop value added without a case.
    switch (desktop) {
    case Desktop::Gnome:
        return std::make_unique<GnomeWallpaperInstaller>(runner);
    case Desktop::Cinnamon:
        return std::make_unique<CinnamonWallpaperInstaller>(runner);
    case Desktop::Mate:
        return std::make_unique<MateWallpaperInstaller>(runner);
    case Desktop::Kde:
        return std::make_unique<KdeWallpaperInstaller>();
    case Desktop::Xfce:
        return std::make_unique<XfceWallpaperInstaller>(runner);
    case Desktop::Lxqt:
        return PcmanfmWallpaperInstaller::lxqt(runner, configFolders(env));
    case Desktop::Lxde:
        return PcmanfmWallpaperInstaller::lxde(runner);
    case Desktop::Sway:
        // If XDG_RUNTIME_DIR is unset the folder is empty, and only pictures with a plain path can
        // be installed.
        return std::make_unique<SwayWallpaperInstaller>(runner, env.value(QStringLiteral("XDG_RUNTIME_DIR")));
    case Desktop::Unknown:
        break;
    }
    // A Wayland session we do not know offers no common way to set the background; a bare X server does.
    if (!env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()) {
        // This must come before the DISPLAY test: Wayland sessions often set DISPLAY too, for
        // Xwayland.
        return std::make_unique<NullWallpaperInstaller>();
    }
    if (const QString display = env.value(QStringLiteral("DISPLAY")); !display.isEmpty()) {
        return std::make_unique<X11RootWallpaperInstaller>(display);
    }
    return std::make_unique<NullWallpaperInstaller>();
}
