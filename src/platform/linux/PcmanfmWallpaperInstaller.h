#pragma once

#include "platform/CommandRunner.h"
#include "platform/WallpaperInstaller.h"

#include <memory>

// LXQt (pcmanfm-qt) and LXDE (pcmanfm): the file manager draws the desktop and takes the picture from its
// --set-wallpaper option, passed on to the running instance.
class PcmanfmWallpaperInstaller : public WallpaperInstaller
{
public:
    static std::unique_ptr<PcmanfmWallpaperInstaller> lxqt(std::shared_ptr<CommandRunner> runner);
    static std::unique_ptr<PcmanfmWallpaperInstaller> lxde(std::shared_ptr<CommandRunner> runner);

    PcmanfmWallpaperInstaller(std::shared_ptr<CommandRunner> runner, const QString& program, const QString& name);

    void Install(const QString& bmpPath) override;
    QString Name() const override { return m_name; }

private:
    std::shared_ptr<CommandRunner> m_runner;
    QString m_program;
    QString m_name;
};
