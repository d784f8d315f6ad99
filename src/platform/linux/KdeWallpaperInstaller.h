#pragma once

#include "platform/WallpaperInstaller.h"

#include <QDBusConnection>

#include <optional>

// KDE Plasma 5 and 6: asks the shell over D-Bus to run a desktop script that shows the picture on every
// desktop. The call is not waited for; no session bus or no Plasma shell changes nothing.
class KdeWallpaperInstaller : public WallpaperInstaller
{
public:
    // Uses the session bus when the picture is installed.
    KdeWallpaperInstaller() = default;
    explicit KdeWallpaperInstaller(const QDBusConnection& bus);

    void Install(const QString& bmpPath) override;
    QString Name() const override { return QStringLiteral("kde"); }

    // The desktop script for a picture file.
    static QString Script(const QString& bmpPath);
    // text as a JavaScript string literal: whatever it holds stays data and cannot end the literal.
    static QString JsStringLiteral(const QString& text);

    static constexpr int CallTimeoutMs = 5000;

private:
    std::optional<QDBusConnection> m_bus;
};
