#pragma once

#include "imaging/BmpWriter.h"
#include "platform/MonitorLayout.h"

#include <QImage>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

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
    // Waits for the file's last write to reach its place.
    ~WallpaperPipeline();
    WallpaperPipeline(const WallpaperPipeline&) = delete;
    WallpaperPipeline& operator=(const WallpaperPipeline&) = delete;

    // Composes the picture, writes the file and installs it. False when nothing changed: the picture is missing
    // or cannot be read, a canvas cannot be allocated or the file cannot be written. Every failure is silent:
    // the wallpaper and its file stay as they were. With an installer that shows the canvas itself, the call
    // returns once the file's bytes are written and the picture is shown: the wait for the disk and the rename
    // over the old file go on in the background until the next apply, finishWriting() or the pipeline's end.
    bool apply(const QString& picturePath);

    // Waits until the last file written is in place; false when its commit failed (the old file then stays).
    bool finishWriting();

private:
    WallpaperInstaller* m_installer;
    std::function<QString()> m_wallpaperFile;
    std::function<MonitorLayout()> m_monitorLayout;
    // The primary monitor-sized wallpaper canvas (the file's pixels), and the whole screen's for an installer
    // that shows the canvas itself.
    QImage m_wallpaperCanvas;
    QImage m_screenCanvas;
    // Where the files' commits run, and the last file written while its commit goes on.
    QThreadPool m_committer;
    std::unique_ptr<BmpWriter::PendingSave> m_pendingSave;
};
