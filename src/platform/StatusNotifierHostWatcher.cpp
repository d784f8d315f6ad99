/*
 * Asks the tray watcher on the bus about hosts and items, and reports when a host turns up. Direct
 * questions block with a time limit, while the query made when the watcher's service appears is
 * asynchronous. That query and the watcher's own signal both lead to hostRegistered(), so one host
 * may be announced twice.
 */
#include "StatusNotifierHostWatcher.h"

#include "SessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <algorithm>

const QString StatusNotifierHostWatcher::WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString StatusNotifierHostWatcher::WatcherPath = QStringLiteral("/StatusNotifierWatcher");

namespace {

// The interface holding the property has the same name as the service, so WatcherService is both
// the destination and Get's first argument.
QDBusMessage watcherPropertyQuery(const QString& property)
{
    QDBusMessage query = QDBusMessage::createMethodCall(
        StatusNotifierHostWatcher::WatcherService, StatusNotifierHostWatcher::WatcherPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    query.setArguments({StatusNotifierHostWatcher::WatcherService, property});
    return query;
}

QDBusMessage hostRegisteredQuery()
{
    return watcherPropertyQuery(QStringLiteral("IsStatusNotifierHostRegistered"));
}

// An error reply, which a timeout also produces, counts as no. Get wraps its value in a variant,
// hence the QDBusVariant unwrapped before the bool.
bool isTrue(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace

// Only subscribes: a host registered earlier is not announced and has to be asked for with
// isHostRegistered().
StatusNotifierHostWatcher::StatusNotifierHostWatcher(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    // A watcher that (re)appears may already know a host: Plasma's panel owns both.
    m_serviceWatcher = new QDBusServiceWatcher(WatcherService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierHostWatcher::askWatcher);
    // Given by name, the signal is taken from whichever connection owns the watcher's service, now or later.
    m_bus.connect(WatcherService, WatcherPath, WatcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
                  SLOT(onHostRegistered()));
}

bool StatusNotifierHostWatcher::isHostRegistered() const
{
    // The connection is tested first because interface() is null without one. Asking for the owner
    // avoids calling an absent service, which the bus might try to start.
    if (!m_bus.isConnected() || !m_bus.interface()->isServiceRegistered(WatcherService).value())
        return false;
    return isTrue(m_bus.call(hostRegisteredQuery(), QDBus::Block, SessionBus::AnswerTimeoutMs));
}

bool StatusNotifierHostWatcher::HasItemOf(const QDBusConnection& bus, qint64 pid)
{
    if (!bus.isConnected())
        return false;
    const QDBusMessage reply = bus.call(watcherPropertyQuery(QStringLiteral("RegisteredStatusNotifierItems")),
                                        QDBus::Block, SessionBus::AnswerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QStringList items = reply.arguments().constFirst().value<QDBusVariant>().variant().toStringList();
    // An item is given as its service (a unique name such as ":1.42", as Qt registers it, or a well-known
    // one), possibly followed by its object path; the bus knows which process owns the service.
    return std::any_of(items.cbegin(), items.cend(), [&](const QString& item) {
        // ":1.42/StatusNotifierItem" gives ":1.42"; an item that is only a path gives an empty
        // service and is skipped.
        const QString service = item.section(QLatin1Char('/'), 0, 0);
        if (service.isEmpty())
            return false;
        // A service that has left the bus since the list was read gives an invalid reply and does
        // not match.
        const QDBusReply<uint> owner = bus.interface()->servicePid(service);
        return owner.isValid() && qint64(owner.value()) == pid;
    });
}

void StatusNotifierHostWatcher::onHostRegistered()
{
    emit hostRegistered();
}

void StatusNotifierHostWatcher::askWatcher()
{
    auto* pending =
        new QDBusPendingCallWatcher(m_bus.asyncCall(hostRegisteredQuery(), SessionBus::AnswerTimeoutMs), this);
    // The call is a child of this object, so an answer arriving after destruction is dropped.
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (isTrue(call->reply()))
            emit hostRegistered();
    });
}
