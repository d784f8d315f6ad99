#pragma once

#include "platform/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

// The freedesktop.org screen-saver service (org.freedesktop.ScreenSaver on the session bus, offered by KDE,
// GNOME, XFCE, LXQt and others). Calls are not waited for: the cookie of an inhibition is kept when its reply
// comes, and an inhibition released before its reply came is released as soon as the cookie is known. No bus
// or no such service changes nothing.
class DBusScreenSaverInhibitor : public QObject, public ScreenSaverInhibitor
{
    Q_OBJECT

public:
    // Uses the session bus at the first inhibition.
    DBusScreenSaverInhibitor() = default;
    explicit DBusScreenSaverInhibitor(const QDBusConnection& bus);
    ~DBusScreenSaverInhibitor() override;

    void Inhibit(const QString& application, const QString& reason) override;
    void UnInhibit() override;

    static constexpr int CallTimeoutMs = 5000;

private:
    QDBusConnection Bus();
    void Release(uint cookie);

    std::optional<QDBusConnection> m_bus;
    bool m_held = false;
    // Counts the inhibitions, so that a late reply of an earlier one is told apart from the current one's.
    quint64 m_request = 0;
    std::optional<uint> m_cookie;
};
