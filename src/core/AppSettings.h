#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How the main window was left, as the settings file keeps it ("WindowState" holds the number).
enum class WindowShowState
{
    Normal = 0,
    Minimized = 1,
    Maximized = 2
};

// The main window's last normal bounds and its last state.
struct WindowPlacement
{
    int top = 200;
    int left = 200;
    int width = 300;
    int height = 200;
    WindowShowState state = WindowShowState::Normal;
};

// Everything the settings file holds: the main section (named after the executable) and the picture list
// ("FileList"). The comments give each field's key.
struct AppSettings
{
    // "Top", "Left", "Width", "Height", "WindowState".
    WindowPlacement placement;
    // "Separ": the list pane's width; none when the file does not give one.
    std::optional<int> panelWidth;
    // "Time": the rotation period, kept in seconds in the file.
    double periodMs = 60000;
    // "InactiviteSec" and "Inactivity": the inactivity watch.
    int inactivityDelaySeconds = 60;
    bool inactivityWatch = false;
    // "Index": the list entry the rotation shows next; "Actif": the rotation is on.
    int currentIndex = 0;
    bool rotationActive = false;
    // "FileList": the pictures, in order.
    QStringList pictures;
};

namespace SettingsFile {

// Reads the settings file. A key that is missing or cannot be read keeps the value it has in defaults; an
// unknown window state reads as Normal. The list is read one entry at a time, in the order of its numbers.
AppSettings load(const QString& path, const QString& section, const AppSettings& defaults = {});

// Rewrites the main section and the list in the file, in a fixed key order, and keeps every other section as it
// is. False when the file cannot be written ("Ne peut écrire dans <path>" in error); the file on disk is then
// unchanged.
bool save(const QString& path, const QString& section, const AppSettings& settings, QString* error = nullptr);

} // namespace SettingsFile
