#pragma once

#include "platform/CommandRunner.h"
#include "platform/WallpaperInstaller.h"

#include <QStringList>

#include <memory>

// LXQt (pcmanfm-qt) and LXDE (pcmanfm): the file manager draws the desktop and takes the picture from its
// --set-wallpaper option, passed on to the running instance.
//
// pcmanfm leaves its colour-only mode by itself when it is given a picture; pcmanfm-qt keeps showing only the
// colour, so for LXQt the installer reads pcmanfm-qt's settings and, when they show no picture, asks for the
// centred mode as well. Any other mode stays as the user chose it.
class PcmanfmWallpaperInstaller : public WallpaperInstaller
{
public:
    // configFolders: the user's configuration folder first, then the system's, where pcmanfm-qt looks for the
    // settings of its "lxqt" profile.
    static std::unique_ptr<PcmanfmWallpaperInstaller> lxqt(std::shared_ptr<CommandRunner> runner,
                                                           const QStringList& configFolders);
    static std::unique_ptr<PcmanfmWallpaperInstaller> lxde(std::shared_ptr<CommandRunner> runner);

    PcmanfmWallpaperInstaller(std::shared_ptr<CommandRunner> runner, const QString& program, const QString& name,
                              const QStringList& configFolders = {});

    void Install(const QString& bmpPath) override;
    QString Name() const override { return m_name; }

    // The settings file pcmanfm-qt reads for its "lxqt" profile: in the first of configFolders that holds the
    // profile's folder (the user's own when it exists); in the user's folder when none does.
    static QString LxqtSettingsFile(const QStringList& configFolders);
    // Whether pcmanfm-qt with these settings shows only the colour: a wallpaper mode of "none", or one it does not
    // know, or none at all (a missing file included), which it all reads as "none".
    static bool ShowsNoPicture(const QString& settingsFile);

private:
    std::shared_ptr<CommandRunner> m_runner;
    QString m_program;
    QString m_name;
    QStringList m_configFolders;
};
