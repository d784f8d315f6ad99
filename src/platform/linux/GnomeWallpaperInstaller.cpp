#include "GnomeWallpaperInstaller.h"

#include "GSettings.h"

#include <QUrl>

#include <utility>

GnomeWallpaperInstaller::GnomeWallpaperInstaller(std::shared_ptr<CommandRunner> runner) : m_runner(std::move(runner))
{}

void GnomeWallpaperInstaller::Install(const QString& bmpPath)
{
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    const GSettings settings(m_runner);
    const QStringList keys = settings.keys(schema);
    if (!keys.contains(QStringLiteral("picture-uri"))) {
        return; // no gsettings, or no GNOME schemas
    }
    const QString uri = QUrl::fromLocalFile(bmpPath).toString(QUrl::FullyEncoded);
    settings.setStringForcingChange(schema, QStringLiteral("picture-uri"), uri);
    // Since GNOME 42 the dark style shows its own picture; older schemas have no such key.
    if (keys.contains(QStringLiteral("picture-uri-dark"))) {
        settings.setStringForcingChange(schema, QStringLiteral("picture-uri-dark"), uri);
    }
}
