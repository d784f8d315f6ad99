#pragma once

#include "platform/CommandRunner.h"
#include "platform/WallpaperInstaller.h"

#include <memory>

// sway: `swaymsg output * bg <file> fill`; sway starts its background program anew, which reads the file again.
//
// swaymsg joins its arguments into one sway command, and sway splits that on spaces, quotes, ";" and ",",
// then expands the picture's path like a shell word. A path is therefore only passed when every character is
// plain; any other path is reached through a symbolic link of a plain name in aliasFolder (the session's
// private runtime folder), and without such a folder nothing is done.
class SwayWallpaperInstaller : public WallpaperInstaller
{
public:
    SwayWallpaperInstaller(std::shared_ptr<CommandRunner> runner, const QString& aliasFolder);

    void Install(const QString& bmpPath) override;
    QString Name() const override { return QStringLiteral("sway"); }

    // Letters, digits and "/._-+@:" only: nothing sway or a shell word expansion would act upon.
    static bool IsPlainPath(const QString& path);
    // The link's name in the alias folder.
    static QString AliasName() { return QStringLiteral("quorvelle-wallpaper.bmp"); }

private:
    std::shared_ptr<CommandRunner> m_runner;
    QString m_aliasFolder;
};
