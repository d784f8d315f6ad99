/*
 * Declares a wallpaper installer that holds one shared command runner from construction on, so
 * that each Install() runs its settings commands through the same runner.
 */
#pragma once

#include "platform/CommandRunner.h"
#include "platform/WallpaperInstaller.h"

#include <memory>

// Cinnamon: org.cinnamon.desktop.background picture-uri.
class CinnamonWallpaperInstaller : public WallpaperInstaller
{
public:
    explicit CinnamonWallpaperInstaller(std::shared_ptr<CommandRunner> runner);

    void Install(const QString& bmpPath) override;
    QString Name() const override { return QStringLiteral("cinnamon"); }

private:
    std::shared_ptr<CommandRunner> m_runner;
};
