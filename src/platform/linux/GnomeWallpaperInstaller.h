#pragma once

#include "platform/CommandRunner.h"
#include "platform/WallpaperInstaller.h"

#include <memory>

// GNOME, Unity, Budgie and Pantheon: org.gnome.desktop.background picture-uri, and picture-uri-dark where the schema
// has it (GNOME 42 and later).
class GnomeWallpaperInstaller : public WallpaperInstaller
{
public:
    explicit GnomeWallpaperInstaller(std::shared_ptr<CommandRunner> runner);

    void Install(const QString& bmpPath) override;
    QString Name() const override { return QStringLiteral("gnome"); }

private:
    std::shared_ptr<CommandRunner> m_runner;
};
