/*
 * Keeps the wallpaper in step with the pictures that fall due and with the screens. A due picture
 * goes to the open viewer or through the pipeline, which calls back through two lambdas for the
 * file path and the monitors. Screen signals stamp the time and restart a single-shot timer, whose
 * tick either waits out the rest or applies the current picture again.
 */
#include "WallpaperService.h"

#include "core/PictureList.h"
#include "core/PictureViewer.h"
#include "core/RotationScheduler.h"
#include "platform/Clock.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <chrono>

namespace {

// The primary screen's size in physical pixels, as Qt reports it: the wallpaper covers the screen's pixels.
QSize primaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // QSize times a factor rounds to whole pixels: 1280x720 at a ratio of 1.5 gives 1920x1080.
    return screen->size() * screen->devicePixelRatio();
}

} // namespace

WallpaperService::WallpaperService(const Clock& clock, const PictureList& pictures, const RotationScheduler& rotation,
                                   WallpaperInstaller* installer, QString wallpaperFile, MonitorLayoutSource* monitors,
                                   QObject* parent)
    : QObject(parent), m_clock(clock), m_pictures(pictures), m_rotation(rotation),
      m_wallpaperFile(std::move(wallpaperFile)), m_monitors(monitors),
      m_pipeline(
          installer, [this] { return m_wallpaperFile; }, [this] { return currentMonitorLayout(); }),
      m_settleTimer(new QTimer(this))
{
    m_settleTimer->setObjectName(QStringLiteral("screenSettleTimer"));
    m_settleTimer->setSingleShot(true);
    connect(m_settleTimer, &QTimer::timeout, this, &WallpaperService::applyIfScreensSettled);
}

MonitorLayout WallpaperService::currentMonitorLayout() const
{
    if (m_monitors) {
        if (MonitorLayout layout = m_monitors->Current(); layout.isValid())
            return layout;
    }
    return MonitorLayout::singleMonitor(primaryScreenSize());
}

void WallpaperService::showOrInstall(const QString& path)
{
    // A picture sent to the viewer leaves m_currentPicture alone, so a later screen change applies
    // the wallpaper's own picture again, not the viewer's.
    if (m_viewer && m_viewer->isShowingPictures()) {
        m_viewer->showPicture(path);
        return;
    }
    install(path);
}

bool WallpaperService::install(const QString& path)
{
    if (!m_pipeline.apply(path))
        return false;
    m_currentPicture = path;
    return true;
}

void WallpaperService::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &WallpaperService::noteScreenChange);
    connect(screen, &QScreen::virtualGeometryChanged, this, &WallpaperService::noteScreenChange);
}

void WallpaperService::watchScreens()
{
    // Screens already present emit no screenAdded, so they are connected here; later ones arrive
    // through the signal. A second call would connect everything twice.
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        noteScreenChange();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &WallpaperService::noteScreenChange);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &WallpaperService::noteScreenChange);
}

void WallpaperService::noteScreenChange()
{
    m_screenChangedAt = m_clock.now();
    // Starting a running timer restarts it, so a burst of changes ends in one tick.
    m_settleTimer->start(ScreenSettleMs);
}

void WallpaperService::applyIfScreensSettled()
{
    if (!m_screenChangedAt)
        return;
    // A coarse QTimer may fire slightly early, so the tick measures for itself: 385 ms after the
    // change it waits another 15.
    const long long quietMs = std::chrono::round<std::chrono::milliseconds>(m_clock.now() - *m_screenChangedAt).count();
    // A clock set back counts as settled: waiting for it would never end.
    if (quietMs >= 0 && quietMs < ScreenSettleMs) {
        m_settleTimer->start(int(ScreenSettleMs - quietMs));
        return;
    }
    // Cleared before the signal, so that a change noted by a directly connected slot keeps its own
    // new stamp.
    m_screenChangedAt.reset();
    Q_EMIT screensSettled();
    // The picture the wallpaper shows: the one this run applied, else the list's current entry (what an earlier
    // run left on the desktop).
    QString path = m_currentPicture;
    if (path.isEmpty())
        path = m_pictures.path(m_rotation.currentIndex());
    if (!path.isEmpty())
        install(path);
}
