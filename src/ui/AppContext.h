#pragma once

#include <QString>

class Clock;
class InputActivitySource;
class MonitorLayoutSource;
class UserPrompts;
class WallpaperInstaller;

// What the main window needs from outside: where the executable lives (the settings file and the wallpaper
// bitmap sit beside it) and the services that tests replace.
struct AppContext
{
    QString exePath;
    // Where the settings file and the wallpaper bitmap go; empty: beside the executable.
    QString filesFolder;
    Clock* clock = nullptr;
    UserPrompts* prompts = nullptr;
    WallpaperInstaller* wallpaper = nullptr;
    // Where the monitors are; none: the primary screen Qt reports is the only one.
    MonitorLayoutSource* monitors = nullptr;
    // The desktop-wide input watch of the inactivity watch; none means the system refuses it.
    InputActivitySource* inputActivity = nullptr;
    // The desktop has no notification area yet: the tray icon waits for showTrayIcon() instead of coming with
    // the window.
    bool trayIconDeferred = false;
};
