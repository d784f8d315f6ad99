#pragma once

#include "WallpaperInstaller.h"

// The installer for a desktop we cannot reach: changes nothing.
class NullWallpaperInstaller : public WallpaperInstaller
{
public:
    void Install(const QString&) override {}
    QString Name() const override { return QStringLiteral("none"); }
};
