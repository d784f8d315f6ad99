/*
 * Declares a wallpaper installer that shares ownership of its command runner, so the runner lives
 * at least as long as the installer does.
 */
#pragma once

#include "platform/CommandRunner.h"
#include "platform/WallpaperInstaller.h"

#include <memory>

// MATE: org.mate.background picture-filename, a plain path.
class MateWallpaperInstaller : public WallpaperInstaller
{
public:
    explicit MateWallpaperInstaller(std::shared_ptr<CommandRunner> runner);

    void Install(const QString& bmpPath) override;
    QString Name() const override { return QStringLiteral("mate"); }

private:
    std::shared_ptr<CommandRunner> m_runner;
};
