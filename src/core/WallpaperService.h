#pragma once

#include "core/WallpaperPipeline.h"
#include "platform/Clock.h"
#include "platform/MonitorLayout.h"

#include <QObject>
#include <QString>

#include <optional>

class PictureList;
class PictureViewer;
class QScreen;
class QTimer;
class RotationScheduler;
class WallpaperInstaller;

// The desktop wallpaper: the picture it shows, the due pictures that become it (or go to the open viewer), and
// the apply again once the screens have settled after a change. It composes through the pipeline into the
// wallpaper file and has the installer show it; the monitors come from the given source.
class WallpaperService : public QObject
{
    Q_OBJECT

public:
    // The screens must have stopped changing for this long before the wallpaper is applied again.
    static constexpr int ScreenSettleMs = 400;

    // The clock, the list, the rotation, the installer and the source must outlive the service; the installer and
    // the source may be null (the file is written and nothing more; the primary screen Qt reports is the only
    // monitor).
    WallpaperService(const Clock& clock, const PictureList& pictures, const RotationScheduler& rotation,
                     WallpaperInstaller* installer, QString wallpaperFile, MonitorLayoutSource* monitors,
                     QObject* parent = nullptr);

    // The screen-sized bitmap the wallpaper is written to.
    const QString& wallpaperFile() const { return m_wallpaperFile; }
    // The monitors now, from the source; without one, or when it cannot tell, the primary screen Qt reports as the
    // only monitor. The wallpaper file has the primary monitor's size.
    MonitorLayout currentMonitorLayout() const;
    // The picture the wallpaper shows, once this run has applied one; empty before.
    const QString& currentPicture() const { return m_currentPicture; }

    // The viewer that takes due pictures while it is open; null: none.
    void setViewer(PictureViewer* viewer) { m_viewer = viewer; }
    // A picture falls due: the open viewer shows it, else it becomes the wallpaper.
    void showOrInstall(const QString& path);
    // Composes the picture for the monitors, writes the file and installs it; false when nothing changed.
    bool install(const QString& path);
    // Waits until the last file written is in place; false when its commit failed.
    bool finishWriting() { return m_pipeline.finishWriting(); }

    // Follows Qt's screens: any change of theirs calls noteScreenChange().
    void watchScreens();
    // The screen or its monitors changed: the current wallpaper is applied again once the changes have stopped
    // for ScreenSettleMs, whether the rotation runs or not; the running period goes on.
    void noteScreenChange();
    // The settle timer's tick: applies again when the last change is old enough, else waits for the rest.
    void applyIfScreensSettled();

Q_SIGNALS:
    // The screens settled after a change, before the wallpaper is applied again for them.
    void screensSettled();

private:
    void watchScreen(QScreen* screen);

    const Clock& m_clock;
    const PictureList& m_pictures;
    const RotationScheduler& m_rotation;
    const QString m_wallpaperFile;
    MonitorLayoutSource* m_monitors;
    PictureViewer* m_viewer = nullptr;
    // Composes, writes and installs the wallpaper, keeping its canvases between rotations.
    WallpaperPipeline m_pipeline;
    QString m_currentPicture;
    QTimer* m_settleTimer;
    // When the screen last changed, while a new apply waits for the changes to stop.
    std::optional<Clock::TimePoint> m_screenChangedAt;
};
