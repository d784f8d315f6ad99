/*
 * Serves a StatusNotifierWatcher on a bus connection of its own and acts as the host that talks to
 * the items. The watcher object lives in m_thread, and each panel method hands it a lambda through
 * a blocking queued call. Its item list, owners and connection are therefore used in that thread
 * alone, while the caller waits and may lend its local variables by reference. startWatcher has to
 * succeed before items can register or be reached.
 */
#include "StatusNotifierPanel.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QMetaObject>
#include <QObject>

#include <memory>

namespace {
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
constexpr int CallTimeoutMs = 5000;
} // namespace

// The watcher's object, living in the panel's thread with the connection it serves on.
class StatusNotifierWatcherObject : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit StatusNotifierWatcherObject(const QString& address) : m_address(address) {}

    QStringList registeredItems() const { return m_items; }
    bool isHostRegistered() const { return m_hostRegistered; }
    int protocolVersion() const { return 0; }

    bool start()
    {
        // The object's address in the connection name keeps panels that live at the same time from
        // sharing a connection.
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("panel-%1").arg(quintptr(this))));
        // The object is exported before the service name is taken, so a program that sees the name
        // appear already finds the watcher behind it.
        return m_bus->isConnected() &&
               m_bus->registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                         QDBusConnection::ExportAllProperties) &&
               m_bus->registerService(WatcherService);
    }
    void stop()
    {
        if (!m_bus)
            return;
        // The name is copied first because the connection object is gone after the reset. The
        // reset comes before the disconnect because Qt closes a named connection only once the
        // last QDBusConnection referring to it is gone.
        const QString name = m_bus->name();
        m_bus.reset();
        QDBusConnection::disconnectFromBus(name);
    }
    void registerHost()
    {
        // Set before the signal goes out, so a program that reads the property in answer to the
        // signal finds true.
        m_hostRegistered = true;
        emit StatusNotifierHostRegistered();
    }
    QDBusMessage callItem(const QString& item, const QString& interface, const QString& method,
                          const QVariantList& arguments) const
    {
        // Blocks the watcher's thread for up to 5 seconds; calls that the item makes to the
        // watcher meanwhile are answered only afterwards.
        return m_bus ? m_bus->call(itemCall(item, interface, method, arguments), QDBus::Block, CallTimeoutMs)
                     : QDBusMessage();
    }
    // Without waiting for the answer, as hosts click: the item may well call the watcher meanwhile.
    bool sendToItem(const QString& item, const QString& interface, const QString& method,
                    const QVariantList& arguments) const
    {
        return m_bus && m_bus->send(itemCall(item, interface, method, arguments));
    }

public Q_SLOTS:
    // Qt fills in the trailing QDBusMessage itself; callers on the bus pass only the string. An
    // item that gives an object path does not say whose path it is, so the sender's bus name is
    // kept for later calls.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        if (service.startsWith(QLatin1Char('/')))
            m_itemOwners.insert(service, message.service());
        m_items.append(service);
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) { registerHost(); }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    // An item known by its path is called at that path on the connection that registered it; one
    // known by a service name is called on that service at /StatusNotifierItem.
    QDBusMessage itemCall(const QString& item, const QString& interface, const QString& method,
                          const QVariantList& arguments) const
    {
        const bool isPath = item.startsWith(QLatin1Char('/'));
        QDBusMessage call = QDBusMessage::createMethodCall(isPath ? m_itemOwners.value(item) : item,
                                                           isPath ? item : ItemPath, interface, method);
        call.setArguments(arguments);
        return call;
    }

    QString m_address;
    std::unique_ptr<QDBusConnection> m_bus;
    QStringList m_items;
    QHash<QString, QString> m_itemOwners;
    bool m_hostRegistered = false;
};

StatusNotifierPanel::StatusNotifierPanel(const QString& busAddress)
    : m_watcher(new StatusNotifierWatcherObject(busAddress))
{
    // Moved before the thread starts; from here on the object may be used only through calls
    // queued to that thread.
    m_watcher->moveToThread(&m_thread);
    m_thread.start();
}

StatusNotifierPanel::~StatusNotifierPanel()
{
    // Runs while the thread's event loop still turns, since the connection and the object have to
    // go in the thread they live in. Only then may the loop quit, and the wait is needed because a
    // QThread must not be destroyed while it runs.
    QMetaObject::invokeMethod(
        m_watcher,
        [this] {
            m_watcher->stop();
            delete m_watcher;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool StatusNotifierPanel::startWatcher()
{
    bool started = false;
    QMetaObject::invokeMethod(
        m_watcher, [&] { started = m_watcher->start(); }, Qt::BlockingQueuedConnection);
    return started;
}

void StatusNotifierPanel::registerHost()
{
    QMetaObject::invokeMethod(
        m_watcher, [this] { m_watcher->registerHost(); }, Qt::BlockingQueuedConnection);
}

QStringList StatusNotifierPanel::items() const
{
    QStringList items;
    QMetaObject::invokeMethod(
        m_watcher, [&] { items = m_watcher->registeredItems(); }, Qt::BlockingQueuedConnection);
    return items;
}

QVariant StatusNotifierPanel::itemProperty(const QString& item, const QString& name) const
{
    QDBusMessage reply;
    QMetaObject::invokeMethod(
        m_watcher,
        [&] {
            reply = m_watcher->callItem(item, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {ItemInterface, name});
        },
        Qt::BlockingQueuedConnection);
    // An error, a timeout or a watcher that was not started gives something other than a reply
    // message, and so an invalid QVariant.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get wraps its value in a D-Bus variant, which is taken off here.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

bool StatusNotifierPanel::activate(const QString& item) const
{
    // True means that the message was handed to the bus, not that the item acted on it.
    bool sent = false;
    QMetaObject::invokeMethod(
        m_watcher,
        [&] {
            sent = m_watcher->sendToItem(item, ItemInterface, QStringLiteral("Activate"), {0, 0});
        },
        Qt::BlockingQueuedConnection);
    return sent;
}

#include "StatusNotifierPanel.moc"
