#pragma once

#include <QString>

// Makes a picture file the desktop background on the running desktop and has the desktop show it. A desktop
// that cannot be reached changes nothing and reports nothing.
class WallpaperInstaller
{
public:
    virtual ~WallpaperInstaller() = default;
    // The file's name stays the same from one change to the next; implementations make the desktop reload it.
    virtual void Install(const QString& bmpPath) = 0;
    // A short name for logs and tests ("gnome", "kde", "x11-root", ...).
    virtual QString Name() const = 0;
};
