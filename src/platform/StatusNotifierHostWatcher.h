#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;

// The StatusNotifierItem side of the notification area: whether the session bus has a watcher
// (org.kde.StatusNotifierWatcher) with a host (a panel that shows the items) registered, and when one comes.
//
// Qt decides once, when the first tray icon is made, whether its icons go to such a host; when none is
// registered then, they never do. A panel that starts after the program (common at login) is caught here: the
// watcher's service appearing with a host already known, or its StatusNotifierHostRegistered signal.
class StatusNotifierHostWatcher : public QObject
{
    Q_OBJECT

public:
    static const QString WatcherService;
    static const QString WatcherPath;

    // Starts following the bus at once, so that nothing is missed between the construction and a first
    // isHostRegistered().
    explicit StatusNotifierHostWatcher(const QDBusConnection& bus, QObject* parent = nullptr);

    // Asks the watcher now (blocking, bounded): false without a bus, a watcher or a host.
    bool isHostRegistered() const;
    // True when the watcher lists an item of the process: its tray icon went to a host rather than into an
    // XEmbed tray. Blocking, bounded; false without a watcher.
    static bool HasItemOf(const QDBusConnection& bus, qint64 pid);

Q_SIGNALS:
    // A host is registered with the watcher: a tray icon made now goes to it.
    void hostRegistered();

private Q_SLOTS:
    void onHostRegistered();

private:
    void askWatcher();

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_serviceWatcher = nullptr;
};
