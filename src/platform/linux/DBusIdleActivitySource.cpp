/*
 * Reports user input as the desktop sees it over D-Bus, either through a one-shot watch that
 * Mutter fires or by comparing idle times read on a timer. start() tries the two in that order
 * with blocking calls and records the one that worked in m_backend, which tells stop() what to
 * undo. From then on calls are asynchronous: their reply handlers compare the m_generation they
 * captured with the current one, so a reply from before a stop() cannot alter a later run.
 */
#include "DBusIdleActivitySource.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
constexpr int StartTimeoutMs = 2000;
constexpr int PollIntervalMs = 1000;
} // namespace

const QString DBusIdleActivitySource::MutterService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString DBusIdleActivitySource::MutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString DBusIdleActivitySource::MutterInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString DBusIdleActivitySource::FreedesktopService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString DBusIdleActivitySource::FreedesktopPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString DBusIdleActivitySource::FreedesktopInterface = QStringLiteral("org.freedesktop.ScreenSaver");

DBusIdleActivitySource::DBusIdleActivitySource(const QDBusConnection& bus, QObject* parent)
    : InputActivitySource(parent), m_bus(bus)
{
    m_pollTimer.setInterval(PollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &DBusIdleActivitySource::poll);
}

DBusIdleActivitySource::~DBusIdleActivitySource()
{
    // Gives a watch still held back to Mutter, which would otherwise keep it after this object is
    // gone.
    stop();
}

bool DBusIdleActivitySource::start()
{
    if (isActive())
        return true;
    if (!m_bus.isConnected())
        return false;
    // Mutter comes first because it signals input by itself; the polled service is asked only when
    // that fails. Each method call may block for up to StartTimeoutMs.
    return startMutter() || startFreedesktop();
}

void DBusIdleActivitySource::stop()
{
    // Raised even when nothing is active, which is harmless: only equality with a captured value
    // matters.
    ++m_generation;
    switch (m_backend) {
    case Backend::MutterIdleMonitor:
        m_bus.disconnect(MutterService, MutterPath, MutterInterface, QStringLiteral("WatchFired"), this,
                         SLOT(onWatchFired(uint)));
        // The id is 0 while the next watch is still being requested. There is nothing to remove
        // yet, and the reply handler in addUserActiveWatch() removes that watch when its id
        // arrives.
        if (m_watchId != 0) {
            QDBusMessage remove = QDBusMessage::createMethodCall(MutterService, MutterPath, MutterInterface,
                                                                 QStringLiteral("RemoveWatch"));
            remove << m_watchId;
            m_bus.asyncCall(remove);
        }
        m_watchId = 0;
        break;
    case Backend::FreedesktopIdleTime:
        m_pollTimer.stop();
        break;
    case Backend::None:
        break;
    }
    m_backend = Backend::None;
}

bool DBusIdleActivitySource::startMutter()
{
    QDBusConnectionInterface* names = m_bus.interface();
    // A failed query yields false here, so a bus error counts as Mutter being absent.
    if (!names || !names->isServiceRegistered(MutterService).value())
        return false;
    const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(MutterService, MutterPath, MutterInterface,
                                                                         QStringLiteral("AddUserActiveWatch")),
                                          QDBus::Block, StartTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    if (!m_bus.connect(MutterService, MutterPath, MutterInterface, QStringLiteral("WatchFired"), this,
                       SLOT(onWatchFired(uint))))
        return false;
    // State is set only once both the watch and the signal subscription exist, so a false return
    // leaves m_backend at None and start() can go on to the other service.
    m_watchId = reply.arguments().constFirst().toUInt();
    m_backend = Backend::MutterIdleMonitor;
    return true;
}

bool DBusIdleActivitySource::startFreedesktop()
{
    const QDBusMessage reply =
        m_bus.call(QDBusMessage::createMethodCall(FreedesktopService, FreedesktopPath, FreedesktopInterface,
                                                  QStringLiteral("GetSessionIdleTime")),
                   QDBus::Block, StartTimeoutMs);
    // GNOME answers this call with an error ("not supported"); only a real idle time will do.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // The first poll compares against this value, so input between start() and that poll is
    // noticed when it made the idle time fall.
    m_lastIdle = reply.arguments().constFirst().toULongLong();
    m_backend = Backend::FreedesktopIdleTime;
    m_pollTimer.start();
    return true;
}

void DBusIdleActivitySource::onWatchFired(uint id)
{
    // Between a firing and the reply with the next id, m_watchId is 0; the last test keeps a
    // signal carrying 0 from matching then.
    if (m_backend != Backend::MutterIdleMonitor || id != m_watchId || id == 0)
        return;
    // The watch fires once and is gone; the next one is added for the next burst of input.
    m_watchId = 0;
    // The id is cleared before this, so a slot that calls stop() sends no RemoveWatch for the
    // spent watch.
    Q_EMIT activity();
    addUserActiveWatch();
}

void DBusIdleActivitySource::addUserActiveWatch()
{
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(QDBusMessage::createMethodCall(MutterService, MutterPath, MutterInterface,
                                                       QStringLiteral("AddUserActiveWatch"))),
        this);
    const quint64 generation = m_generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError())
            return;
        // Both tests are needed. After stop() and a new start() the backend is Mutter again and
        // only the generation shows the reply is old; after a stop() from within activity() the
        // generation was captured late and only the backend differs.
        if (generation != m_generation || m_backend != Backend::MutterIdleMonitor) {
            // Stopped meanwhile: the watch is not wanted.
            QDBusMessage remove = QDBusMessage::createMethodCall(MutterService, MutterPath, MutterInterface,
                                                                 QStringLiteral("RemoveWatch"));
            remove << reply.value();
            m_bus.asyncCall(remove);
            return;
        }
        m_watchId = reply.value();
    });
}

void DBusIdleActivitySource::poll()
{
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(QDBusMessage::createMethodCall(FreedesktopService, FreedesktopPath, FreedesktopInterface,
                                                       QStringLiteral("GetSessionIdleTime"))),
        this);
    const quint64 generation = m_generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        // A stale reply must not reach m_lastIdle, which a restart has already set anew.
        if (reply.isError() || generation != m_generation || m_backend != Backend::FreedesktopIdleTime)
            return;
        const quint64 idle = reply.value();
        const bool active = IdleTimeShowsActivity(m_lastIdle, idle);
        // Stored before the signal, because a slot may restart the source and so set m_lastIdle
        // itself.
        m_lastIdle = idle;
        if (active)
            Q_EMIT activity();
    });
}

// Going from 40 to 41 is no activity, and neither is 41 to 41; 41 to 3 is. 0 to 0 also counts,
// since the user was active at the moment of the reading.
bool DBusIdleActivitySource::IdleTimeShowsActivity(quint64 previous, quint64 current)
{
    // Without input the idle time only grows; input sets it back to zero.
    return current == 0 || current < previous;
}
