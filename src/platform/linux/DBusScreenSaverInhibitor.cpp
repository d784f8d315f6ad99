/*
 * Keeps the screen saver off through a cookie that the D-Bus service hands out and wants back.
 * Inhibit() marks the hold at once and stores the cookie when the reply comes; UnInhibit() clears
 * the hold and returns the cookie if it is known by then. Holds do not nest: a second Inhibit()
 * does nothing, and one UnInhibit() ends it.
 */
#include "DBusScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");
} // namespace

std::unique_ptr<ScreenSaverInhibitor> CreateScreenSaverInhibitor()
{
    return std::make_unique<DBusScreenSaverInhibitor>();
}

DBusScreenSaverInhibitor::DBusScreenSaverInhibitor(const QDBusConnection& bus) : m_bus(bus)
{}

DBusScreenSaverInhibitor::~DBusScreenSaverInhibitor()
{
    UnInhibit();
}

QDBusConnection DBusScreenSaverInhibitor::Bus()
{
    // The connection is kept, so a cookie goes back over the same one it was requested on.
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    return *m_bus;
}

void DBusScreenSaverInhibitor::Inhibit(const QString& application, const QString& reason)
{
    if (m_held)
        return;
    m_held = true;
    const quint64 request = ++m_request;
    QDBusConnection bus = Bus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Inhibit"));
    call << application << reason;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError())
            return;
        // If Inhibit, UnInhibit and Inhibit run before any reply, reply 1 finds m_held true but
        // m_request at 2, so its cookie is released; reply 2 is kept.
        if (m_held && request == m_request)
            m_cookie = reply.value();
        else
            Release(reply.value());
    });
}

void DBusScreenSaverInhibitor::UnInhibit()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_cookie) {
        Release(*m_cookie);
        m_cookie.reset();
    }
}

void DBusScreenSaverInhibitor::Release(uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("UnInhibit"));
    call << cookie;
    Bus().send(call);
}
