#pragma once

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

class StatusNotifierWatcherObject;

// A notification area of the StatusNotifierItem kind on a test's session bus: the watcher
// (org.kde.StatusNotifierWatcher, as a panel provides it) and, once registered, a host that lists the items,
// reads their properties and clicks them. It answers from a thread of its own, so that a test blocked in a call
// to it, or in a wait for the program, does not hold the program's calls.
class StatusNotifierPanel
{
public:
    explicit StatusNotifierPanel(const QString& busAddress);
    ~StatusNotifierPanel();
    StatusNotifierPanel(const StatusNotifierPanel&) = delete;
    StatusNotifierPanel& operator=(const StatusNotifierPanel&) = delete;

    // Takes the watcher's name on the bus; false when the bus refused it.
    bool startWatcher();
    // A host joins the watcher: IsStatusNotifierHostRegistered turns true and StatusNotifierHostRegistered goes out.
    void registerHost();
    // The items registered with the watcher so far, as they gave themselves (a service name or an object path).
    QStringList items() const;
    // A property of the item's org.kde.StatusNotifierItem interface at /StatusNotifierItem; invalid on failure.
    QVariant itemProperty(const QString& item, const QString& name) const;
    // Sends Activate(x, y) without waiting for the answer, as a host does for a left click; false when it could
    // not be sent.
    bool activate(const QString& item) const;

private:
    QThread m_thread;
    StatusNotifierWatcherObject* m_watcher = nullptr;
};
