#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <functional>

// Where the settings file and the wallpaper bitmap live. They sit beside the executable when the user may write
// there (a copy unpacked in a folder of the user's own); an installed program (/usr/lib/quorvelle) keeps them
// in $XDG_CONFIG_HOME/quorvelle (by default ~/.config/quorvelle) under the same names instead.
namespace ProgramFiles {

// Tells whether files can be created in a folder.
using WritableCheck = std::function<bool(const QString& folder)>;

// True when the folder accepts a new file: access(W_OK), and, as root passes that check on any folder, a
// temporary file really created and removed there.
bool CanCreateFilesIn(const QString& folder);

// The configuration folder: $XDG_CONFIG_HOME/quorvelle when XDG_CONFIG_HOME is an absolute path, else
// $HOME/.config/quorvelle. It is not created.
QString ConfigFolder(const QProcessEnvironment& env);

// The folder for the program's files, without a trailing "/": the executable's folder when writable, else the
// configuration folder, created (mode 0700) when missing.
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
