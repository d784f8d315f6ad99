#pragma once

#include "platform/WallpaperInstaller.h"

#include <QStringList>

// Remembers the files it was asked to install, in order, and installs nothing.
class RecordingWallpaperInstaller : public WallpaperInstaller
{
public:
    void Install(const QString& bmpPath) override { m_installed.append(bmpPath); }
    QString Name() const override { return QStringLiteral("recording"); }

    const QStringList& installed() const { return m_installed; }
    void clear() { m_installed.clear(); }

private:
    QStringList m_installed;
};
