#include "platform/InputActivitySources.h"

#include "DBusIdleActivitySource.h"
#include "XInputActivitySource.h"

#include <QGuiApplication>

std::unique_ptr<InputActivitySource> CreateInputActivitySource()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::make_unique<XInputActivitySource>();
    return std::make_unique<DBusIdleActivitySource>();
}
