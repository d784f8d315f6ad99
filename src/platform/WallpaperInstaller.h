#pragma once

#include <QImage>
#include <QString>

// Makes a picture file the desktop background on the running desktop and has the desktop show it. A desktop
// that cannot be reached changes nothing and reports nothing.
class WallpaperInstaller
{
public:
    virtual ~WallpaperInstaller() = default;
    // The file's name stays the same from one change to the next; implementations make the desktop reload it.
    virtual void Install(const QString& bmpPath) = 0;
    // The same, given also the pixels (Format_RGB32). An installer that can hand the pixels to the desktop itself
    // (UsesCanvas) gets the whole screen's, each monitor with its own fitted picture, and does not read the file
    // back; the others get the file's pixels (the primary monitor's size) and read the file.
    virtual void InstallComposed(const QString& bmpPath, const QImage& canvas)
    {
        Q_UNUSED(canvas);
        Install(bmpPath);
    }
    // True when InstallComposed uses the pixels given and never the file: it may then run before the file is in
    // place.
    virtual bool UsesCanvas() const { return false; }
    // A short name for logs and tests ("gnome", "kde", "x11-root", ...).
    virtual QString Name() const = 0;
};
