#pragma once

#include "core/ProgramState.h"

#include <QString>

#include <memory>

class Clock;
class InputActivitySource;
class MonitorLayoutSource;
class UserPrompts;
class WallpaperInstaller;

// The program's files and the services it stands on, which tests replace: where the executable lives (it names
// the settings file and the wallpaper bitmap, which sit beside it or in the files folder), the clock, the prompts,
// the wallpaper installer, the monitors and the desktop-wide input watch.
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
    // The desktop has no notification area yet: the tray icon waits for one instead of coming with the window.
    bool trayIconDeferred = false;

    // "<files folder>/<executable's base name><extension>", or the executable's path with that extension when the
    // files stay beside it.
    QString programFileName(const QString& extension) const;
    // The settings file, its main section (the executable's base name) and the wallpaper bitmap.
    ProgramFilePaths files() const;
    // The program's state over these files and services, as the program makes it before its windows.
    std::unique_ptr<ProgramState> makeState() const;
};

// The running copy's key: the executable's base name followed by "!". It also names the window class.
QString instanceClassName(const QString& exePath);
