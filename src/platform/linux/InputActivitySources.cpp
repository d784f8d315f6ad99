/*
 * Chooses the input watch that suits the session: a Wayland source backed by D-Bus, XInput when Qt
 * runs on xcb, or D-Bus alone. The first overload supplies the real environment and platform name
 * to the second, which decides.
 */
#include "platform/InputActivitySources.h"

#include "DBusIdleActivitySource.h"
#include "WaylandIdleActivitySource.h"
#include "XInputActivitySource.h"
#include "platform/FallbackActivitySource.h"

#include <QGuiApplication>

std::unique_ptr<InputActivitySource> CreateInputActivitySource()
{
    return CreateInputActivitySource(QProcessEnvironment::systemEnvironment(), QGuiApplication::platformName());
}

std::unique_ptr<InputActivitySource> CreateInputActivitySource(const QProcessEnvironment& env,
                                                               const QString& platformName)
{
    const QString wayland = env.value(QStringLiteral("WAYLAND_DISPLAY"));
    // Tested before the platform name, because a program on xcb inside a Wayland session talks to
    // an X server that does not see input meant for native Wayland windows.
    if (!wayland.isEmpty()) {
        std::vector<std::unique_ptr<InputActivitySource>> sources;
        sources.push_back(std::make_unique<WaylandIdleActivitySource>(wayland));
        sources.push_back(std::make_unique<DBusIdleActivitySource>());
        return std::make_unique<FallbackActivitySource>(std::move(sources));
    }
    if (platformName == QLatin1String("xcb"))
        return std::make_unique<XInputActivitySource>();
    return std::make_unique<DBusIdleActivitySource>();
}
