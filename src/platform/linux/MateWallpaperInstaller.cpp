/*
 * Hands the path to GSettings::showPicture unchanged, without turning it into a URL, as this key
 * holds a file name.
 */
#include "MateWallpaperInstaller.h"

#include "GSettings.h"

#include <utility>

MateWallpaperInstaller::MateWallpaperInstaller(std::shared_ptr<CommandRunner> runner) : m_runner(std::move(runner))
{}

void MateWallpaperInstaller::Install(const QString& bmpPath)
{
    GSettings(m_runner).showPicture(QStringLiteral("org.mate.background"), {QStringLiteral("picture-filename")},
                                    bmpPath);
}
