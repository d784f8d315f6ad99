#include "GnomeWallpaperInstaller.h"

#include "GSettings.h"

#include <QUrl>

#include <utility>

GnomeWallpaperInstaller::GnomeWallpaperInstaller(std::shared_ptr<CommandRunner> runner) : m_runner(std::move(runner))
{}

void GnomeWallpaperInstaller::Install(const QString& bmpPath)
{
    // Since GNOME 42 the dark style shows a picture of its own; older schemas have no such key.
    GSettings(m_runner).showPicture(QStringLiteral("org.gnome.desktop.background"),
                                    {QStringLiteral("picture-uri"), QStringLiteral("picture-uri-dark")},
                                    QUrl::fromLocalFile(bmpPath).toString(QUrl::FullyEncoded));
}
