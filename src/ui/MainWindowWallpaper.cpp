// Turning a list entry into the desktop wallpaper, and applying it again when the monitors change.
#include "MainWindow.h"

#include "core/PictureList.h"
#include "core/RotationScheduler.h"
#include "core/WallpaperPipeline.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/WallpaperInstaller.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>

QString MainWindow::wallpaperFileName() const
{
    return wallpaperFileName(m_context);
}

QString MainWindow::wallpaperFileName(const AppContext& context)
{
    return programFileName(context, QStringLiteral(".bmp"));
}

QSize MainWindow::screenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // The wallpaper covers the screen's physical pixels.
    return screen->size() * screen->devicePixelRatio();
}

MonitorLayout MainWindow::currentMonitorLayout() const
{
    return currentMonitorLayout(m_context);
}

MonitorLayout MainWindow::currentMonitorLayout(const AppContext& context)
{
    if (context.monitors) {
        if (MonitorLayout layout = context.monitors->Current(); layout.isValid())
            return layout;
    }
    return MonitorLayout::singleMonitor(screenSize());
}

void MainWindow::applyWallpaper(const QString& path)
{
    Q_EMIT wallpaperDue(path);
}

bool MainWindow::installWallpaper(const QString& path)
{
    if (!m_wallpaperPipeline->apply(path))
        return false;
    m_wallpaperPath = path;
    return true;
}

void MainWindow::watchScreens()
{
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &MainWindow::noteScreenChange);
        connect(screen, &QScreen::virtualGeometryChanged, this, &MainWindow::noteScreenChange);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        noteScreenChange();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &MainWindow::noteScreenChange);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &MainWindow::noteScreenChange);
}

void MainWindow::noteScreenChange()
{
    m_screenChangedAt = m_context.clock->now();
    screenSettleTimer->start(ScreenSettleMs);
}

void MainWindow::applyIfScreensSettled()
{
    if (!m_screenChangedAt)
        return;
    const long long quietMs =
        std::chrono::round<std::chrono::milliseconds>(m_context.clock->now() - *m_screenChangedAt).count();
    // A clock set back counts as settled: waiting for it would never end.
    if (quietMs >= 0 && quietMs < ScreenSettleMs) {
        screenSettleTimer->start(int(ScreenSettleMs - quietMs));
        return;
    }
    m_screenChangedAt.reset();
    Q_EMIT screensSettled();
    // The picture the wallpaper shows: the one this run applied, else the list's current entry (what an earlier
    // run left on the desktop).
    QString path = m_wallpaperPath;
    const int current = m_rotation->currentIndex();
    if (path.isEmpty())
        path = m_pictures->path(current);
    if (!path.isEmpty())
        installWallpaper(path);
}
