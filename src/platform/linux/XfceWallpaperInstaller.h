#pragma once

#include "platform/CommandRunner.h"
#include "platform/WallpaperInstaller.h"

#include <memory>

// XFCE: xfdesktop keeps one picture per monitor and workspace in the xfce4-desktop channel of xfconf. Every
// "last-image" property there names the file, and an "image-style" beside it that shows no picture becomes
// centred; any other style stays as the user chose it.
class XfceWallpaperInstaller : public WallpaperInstaller
{
public:
    explicit XfceWallpaperInstaller(std::shared_ptr<CommandRunner> runner);

    void Install(const QString& bmpPath) override;
    QString Name() const override { return QStringLiteral("xfce"); }

private:
    std::shared_ptr<CommandRunner> m_runner;
};
