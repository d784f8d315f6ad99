#include "WallpaperPipeline.h"

#include "imaging/BmpWriter.h"
#include "imaging/ScreenCanvas.h"
#include "imaging/WallpaperComposer.h"
#include "platform/Paths.h"
#include "platform/WallpaperInstaller.h"

WallpaperPipeline::WallpaperPipeline(WallpaperInstaller* installer, std::function<QString()> wallpaperFile,
                                     std::function<MonitorLayout()> monitorLayout)
    : m_installer(installer), m_wallpaperFile(std::move(wallpaperFile)), m_monitorLayout(std::move(monitorLayout))
{
    // One thread, kept once started: the commits stay in order and a rotation starts no thread.
    m_committer.setMaxThreadCount(1);
    m_committer.setExpiryTimeout(-1);
}

WallpaperPipeline::~WallpaperPipeline()
{
    finishWriting();
}

bool WallpaperPipeline::finishWriting()
{
    if (!m_pendingSave)
        return true;
    const bool written = m_pendingSave->Finish();
    m_pendingSave.reset();
    return written;
}

bool WallpaperPipeline::apply(const QString& picturePath)
{
    if (!Paths::FileExists(picturePath))
        return false;
    const MonitorLayout layout = m_monitorLayout();
    const QSize primary = layout.primary().size();
    WallpaperInstaller* installer = m_installer;
    // An installer that shows the canvas itself gets the whole screen: with one monitor covering it, that is
    // the file's canvas as it is; otherwise the other monitors' sizes are composed with the file's, from the same
    // decode of the picture.
    const bool early = installer && installer->UsesCanvas();
    const bool wholeScreen = layout.monitors.size() == 1 && layout.primary() == QRect(QPoint(0, 0), layout.screen);
    QList<QSize> sizes{primary};
    if (early && !wholeScreen)
        sizes.append(ScreenCanvas::SizesBesides(layout, primary));
    QList<QImage> ready(sizes.size() - 1);
    QList<QImage*> canvases{&m_wallpaperCanvas};
    for (QImage& picture : ready)
        canvases.append(&picture);
    // A failed compose may leave the canvas half drawn; it is never written, and the next compose starts again
    // from black.
    if (!WallpaperComposer::ComposeEachInto(picturePath, sizes, canvases))
        return false;
    if (early && !wholeScreen) {
        ready.append(m_wallpaperCanvas);
        const bool done = ScreenCanvas::ComposeInto(picturePath, layout, ready, m_screenCanvas);
        // The pictures go before the file's canvas is written to again.
        ready.clear();
        if (!done)
            return false;
    }
    if (wholeScreen)
        m_screenCanvas = QImage();
    const QString file = m_wallpaperFile();
    // The previous file goes in place first, so the files reach the disk in the order they were made. Until then
    // its wait for the disk overlapped this picture's decoding.
    finishWriting();
    if (!early) {
        // An installer that reads the file gets it once it is in place. A write that fails installs nothing.
        if (!BmpWriter::SaveToFile(m_wallpaperCanvas, file))
            return false;
        if (installer)
            installer->InstallComposed(file, m_wallpaperCanvas);
        return true;
    }
    // An installer that takes the pixels from memory does not wait for the disk at all: once every byte is written,
    // the picture is shown while the file is synced and renamed in the background. A write that fails installs
    // nothing.
    m_pendingSave = BmpWriter::StartSave(m_wallpaperCanvas, file, m_committer);
    if (!m_pendingSave)
        return false;
    installer->InstallComposed(file, wholeScreen ? m_wallpaperCanvas : m_screenCanvas);
    return true;
}
