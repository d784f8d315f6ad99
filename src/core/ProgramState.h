#pragma once

#include "core/AppSettings.h"
#include "core/InactivityWatch.h"
#include "core/PictureList.h"
#include "core/RotationScheduler.h"
#include "core/WallpaperService.h"

class Clock;
class InputActivitySource;
class MonitorLayoutSource;
class WallpaperInstaller;

// Where the program keeps its files: the settings file with its main section's name, and the wallpaper bitmap.
struct ProgramFilePaths
{
    QString settings;
    QString section;
    QString wallpaper;
};

// The program's state beneath its windows: the user's pictures, the rotation over them, the inactivity watch and
// the wallpaper, with the settings file they are kept in. The program makes one before its windows, which show it
// and forward what the user asks; it outlives them. A due picture goes from the rotation to the wallpaper service
// here, without a window.
class ProgramState
{
public:
    // The clock and the services must outlive the state; the installer, the monitor source and the input source
    // may be null (the wallpaper file is written and nothing more; the primary screen is the only monitor; no
    // desktop-wide input watch).
    ProgramState(const Clock& clock, ProgramFilePaths files, WallpaperInstaller* installer,
                 MonitorLayoutSource* monitors, InputActivitySource* inputActivity);
    // The inactivity watch stops with the program.
    ~ProgramState();
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    PictureList& pictures() { return m_pictures; }
    RotationScheduler& rotation() { return m_rotation; }
    InactivityWatch& inactivity() { return m_inactivity; }
    WallpaperService& wallpaper() { return m_wallpaper; }
    const ProgramFilePaths& files() const { return m_files; }

    // Reads the settings file into the state: the period, the inactivity watch, the list, the current entry and
    // the rotation's state. A key that is missing or cannot be read keeps its value in defaults. The settings read
    // are returned for the window's own part (its placement and the list pane's width).
    AppSettings loadSettings(const AppSettings& defaults = {});
    // Writes the state with the window's placement and pane width to the settings file. False when the file cannot
    // be written, with the message for the user in error; the file is then unchanged.
    bool saveSettings(const WindowPlacement& placement, int panelWidth, QString* error);

    // The user chose an entry: it becomes the rotation's current entry and the wallpaper (or the open viewer's
    // picture), and a new period starts. A row outside the list does nothing.
    void chooseEntry(int row);
    // The viewer closed on an entry: it becomes the wallpaper and the rotation's current entry, with a new period.
    // A row outside the list does nothing.
    void applyShownEntry(int row);

private:
    ProgramFilePaths m_files;
    // The rotation reads the pictures: they are made first and go last.
    PictureList m_pictures;
    RotationScheduler m_rotation;
    InactivityWatch m_inactivity;
    WallpaperService m_wallpaper;
};
