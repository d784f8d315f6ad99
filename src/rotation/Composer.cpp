// Turning a list entry into the desktop wallpaper, and applying it again when the monitors change.
#include "app/MainWindow.h"

#include "ScreenCanvas.h"
#include "WallpaperComposer.h"
#include "core/RotationScheduler.h"
#include "listview/ImageListBox.h"
#include "platform/BmpWriter.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/WallpaperInstaller.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <future>
#include <system_error>

QString MainWindow::WallpaperFileName() const
{
    return ProgramFileName(QStringLiteral(".bmp"));
}

QSize MainWindow::ScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // The wallpaper covers the screen's physical pixels.
    return screen->size() * screen->devicePixelRatio();
}

MonitorLayout MainWindow::CurrentMonitorLayout() const
{
    if (m_context.monitors) {
        if (MonitorLayout layout = m_context.monitors->Current(); layout.isValid())
            return layout;
    }
    return MonitorLayout::singleMonitor(ScreenSize());
}

void MainWindow::ApplyWallpaper(const QString& path)
{
    Q_EMIT wallpaperDue(path);
}

bool MainWindow::InstallWallpaper(const QString& path)
{
    // Every failure is silent: the wallpaper and its file stay as they were.
    if (!Paths::FileExists(path))
        return false;
    const MonitorLayout layout = CurrentMonitorLayout();
    const QSize primary = layout.primary().size();
    WallpaperInstaller* installer = m_context.wallpaper;
    // An installer that shows the canvas itself gets the whole screen: with one monitor covering it, that is
    // the file's canvas as it is; otherwise the other monitors' sizes are composed on another thread meanwhile.
    const bool early = installer && installer->UsesCanvas();
    const bool wholeScreen = layout.monitors.size() == 1 && layout.primary() == QRect(QPoint(0, 0), layout.screen);
    std::future<QList<QImage>> others;
    if (early && !wholeScreen) {
        try {
            others = std::async(std::launch::async, &ScreenCanvas::ComposeEach, path,
                                ScreenCanvas::SizesBesides(layout, primary));
        } catch (const std::system_error&) {
            // No thread to be had: the screen's canvas composes them one after the other.
        }
    }
    // A failed compose may leave the canvas half drawn; it is never written, and the next compose starts again
    // from black.
    const bool composed = WallpaperComposer::ComposeInto(path, primary, m_wallpaperCanvas);
    QList<QImage> ready = others.valid() ? others.get() : QList<QImage>();
    if (!composed)
        return false;
    if (early && !wholeScreen) {
        ready.append(m_wallpaperCanvas);
        const bool done = ScreenCanvas::ComposeInto(path, layout, ready, m_screenCanvas);
        // The pictures go before the file's canvas is written to again.
        ready.clear();
        if (!done)
            return false;
    }
    if (wholeScreen)
        m_screenCanvas = QImage();
    const QString file = WallpaperFileName();
    const QImage& screen = wholeScreen ? m_wallpaperCanvas : m_screenCanvas;
    const auto install = [&] { installer->InstallComposed(file, early ? screen : m_wallpaperCanvas); };
    // An installer that takes the pixels from memory does not wait for the file to reach the disk; one that reads
    // the file gets it once it is in place. A write that fails installs nothing.
    if (!BmpWriter::SaveToFile(m_wallpaperCanvas, file, early ? std::function<void()>(install) : nullptr))
        return false;
    if (installer && !early)
        install();
    m_wallpaperPath = path;
    return true;
}

void MainWindow::WatchScreens()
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
    m_screenChangedAt = m_context.clock->Now();
    screenSettleTimer->start(ScreenSettleMs);
}

void MainWindow::applyIfScreensSettled()
{
    if (!m_screenChangedAt)
        return;
    // In whole milliseconds: the clock's days carry rounding errors far below one.
    const long long quietMs = std::llround((m_context.clock->Now() - *m_screenChangedAt) * DateTime::MsPerDay);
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
    if (path.isEmpty() && current >= 0 && current < pictureList->count())
        path = pictureList->item(current)->text();
    if (!path.isEmpty())
        InstallWallpaper(path);
}
