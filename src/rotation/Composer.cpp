// Turning a list entry into the desktop wallpaper.
#include "app/Unit1.h"

#include "WallpaperComposer.h"
#include "platform/BmpWriter.h"
#include "platform/Paths.h"
#include "platform/WallpaperInstaller.h"
#include "viewer/Unit2.h"

#include <QGuiApplication>
#include <QScreen>

QString TForm1::WallpaperFileName() const
{
    return ProgramFileName(QStringLiteral(".bmp"));
}

QSize TForm1::ScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // The wallpaper covers the screen's physical pixels.
    return screen->size() * screen->devicePixelRatio();
}

void TForm1::ApplyWallpaper(const QString& path)
{
    // Only while the main window itself is being created.
    if (!m_form2)
        return;
    if (m_form2->isVisible() && m_form2->ModalResult != 1) {
        m_form2->Diapo1->SetFilename(path);
        return;
    }
    // Every failure is silent: the wallpaper and its file stay as they were.
    if (!Paths::FileExists(path))
        return;
    // A failed compose may leave the canvas half drawn; it is never written, and the next compose starts again
    // from black.
    if (!WallpaperComposer::ComposeInto(path, ScreenSize(), m_wallpaperCanvas))
        return;
    const QString file = WallpaperFileName();
    WallpaperInstaller* installer = m_context.wallpaper;
    const auto install = [&] { installer->InstallComposed(file, m_wallpaperCanvas); };
    // An installer that takes the pixels from memory does not wait for the file to reach the disk; one that reads
    // the file gets it once it is in place. A write that fails installs nothing.
    const bool early = installer && installer->UsesCanvas();
    if (!BmpWriter::SaveToFile(m_wallpaperCanvas, file, early ? std::function<void()>(install) : nullptr))
        return;
    if (installer && !early)
        install();
}
