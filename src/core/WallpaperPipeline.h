#pragma once

#include "platform/MonitorLayout.h"

#include <QImage>
#include <QString>

#include <functional>

class WallpaperInstaller;

// Turns a picture file into the desktop wallpaper: composes it for the monitors, writes the wallpaper bitmap and
// has the installer show it. The canvases are kept from one apply to the next, so that their memory stays mapped
// between rotations.
class WallpaperPipeline
{
public:
    // The wallpaper bitmap's path and the monitors are asked at each apply. The installer, when there is one, must
    // outlive the pipeline; without one the file is written and nothing more.
    WallpaperPipeline(WallpaperInstaller* installer, std::function<QString()> wallpaperFile,
                      std::function<MonitorLayout()> monitorLayout);

    // Composes the picture, writes the file and installs it. False when nothing changed: the picture is missing
    // or cannot be read, a canvas cannot be allocated or the file cannot be written. Every failure is silent:
    // the wallpaper and its file stay as they were.
    bool apply(const QString& picturePath);

private:
    WallpaperInstaller* m_installer;
    std::function<QString()> m_wallpaperFile;
    std::function<MonitorLayout()> m_monitorLayout;
    // The primary monitor-sized wallpaper canvas (the file's pixels), and the whole screen's for an installer
    // that shows the canvas itself.
    QImage m_wallpaperCanvas;
    QImage m_screenCanvas;
};
