#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <functional>

// Where the settings file and the wallpaper bitmap live. A copy run from a folder of the user's own outside an
// install (unpacked, or the build folder) keeps them beside its executable. An installed copy, whatever its prefix
// (/usr, ~/.local...), keeps them in $XDG_CONFIG_HOME/quorvelle (by default ~/.config/quorvelle) under the same
// names, and so does a copy whose folder the user may not write to. The install step marks an installed copy's
// folder with the file InstallMarker; a copy's own folder is never enough to tell, as a per-user install is as
// writable as an unpacked copy.
namespace ProgramFiles {

// The name of the file the install step writes beside the executable.
inline constexpr char InstallMarker[] = "installed";

// True when the executable's folder holds the install marker.
bool IsInstalledCopy(const QString& exePath);

// Tells whether files can be created in a folder.
using WritableCheck = std::function<bool(const QString& folder)>;

// True when the folder accepts a new file: access(W_OK), and, as root passes that check on any folder, a
// temporary file really created and removed there.
bool CanCreateFilesIn(const QString& folder);

// The configuration folder: $XDG_CONFIG_HOME/quorvelle when XDG_CONFIG_HOME is an absolute path, else
// $HOME/.config/quorvelle. It is not created.
QString ConfigFolder(const QProcessEnvironment& env);

// The folder for the program's files, without a trailing "/": the executable's folder when the copy is not an
// installed one and the folder is writable, else the configuration folder, created (mode 0700) when missing.
QString ProgramFilesFolder(const QString& exePath, const QProcessEnvironment& env);
QString ProgramFilesFolder(const QString& exePath, const QProcessEnvironment& env, const WritableCheck& writable);

// "<folder>/<executable's base name>.ini" and ".bmp".
QString SettingsPath(const QString& exePath, const QProcessEnvironment& env);
QString WallpaperPath(const QString& exePath, const QProcessEnvironment& env);

} // namespace ProgramFiles

// The names the rest of the program calls.
using ProgramFiles::ProgramFilesFolder;
using ProgramFiles::SettingsPath;
using ProgramFiles::WallpaperPath;
