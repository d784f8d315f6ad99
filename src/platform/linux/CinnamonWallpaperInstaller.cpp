/*
 * Passes the picture to GSettings::showPicture as a percent-encoded file URL, so a space in the
 * path reaches the setting as %20.
 */
#include "CinnamonWallpaperInstaller.h"

#include "GSettings.h"

#include <QUrl>

#include <utility>

CinnamonWallpaperInstaller::CinnamonWallpaperInstaller(std::shared_ptr<CommandRunner> runner)
    : m_runner(std::move(runner))
{}

void CinnamonWallpaperInstaller::Install(const QString& bmpPath)
{
    GSettings(m_runner).showPicture(QStringLiteral("org.cinnamon.desktop.background"), {QStringLiteral("picture-uri")},
                                    QUrl::fromLocalFile(bmpPath).toString(QUrl::FullyEncoded));
}
