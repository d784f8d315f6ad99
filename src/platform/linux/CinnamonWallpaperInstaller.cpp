#include "CinnamonWallpaperInstaller.h"

#include "GSettings.h"

#include <QUrl>

#include <utility>

CinnamonWallpaperInstaller::CinnamonWallpaperInstaller(std::shared_ptr<CommandRunner> runner)
    : m_runner(std::move(runner))
{}

void CinnamonWallpaperInstaller::Install(const QString& bmpPath)
{
    const QString uri = QUrl::fromLocalFile(bmpPath).toString(QUrl::FullyEncoded);
    GSettings(m_runner).setStringForcingChange(QStringLiteral("org.cinnamon.desktop.background"),
                                               QStringLiteral("picture-uri"), uri);
}
