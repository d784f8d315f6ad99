#pragma once

#include "platform/InputActivitySource.h"

#include <QDBusConnection>
#include <QTimer>

class QDBusPendingCallWatcher;

// The input watch for sessions without an X server of ours (Wayland), through the desktop's idle monitor:
// - GNOME (Mutter): org.gnome.Mutter.IdleMonitor, a "user active" watch that fires at the first input after it
//   was added; it is added again each time it fires, so each burst of input is reported as it starts.
// - KDE Plasma and desktops with the freedesktop screen-saver service: GetSessionIdleTime polled once a second;
//   an idle time that fell (or is zero) means input since the last poll. A last resort: coarse, and the
//   service's unit (seconds or milliseconds) does not matter for that comparison.
// - Others (sway and wlroots desktops, which have no such D-Bus service): start() refuses.
// These services see every kind of input, so presses, the middle button and Alt combinations count too.
class DBusIdleActivitySource : public InputActivitySource
{
    Q_OBJECT

public:
    enum class Backend
    {
        None,
        MutterIdleMonitor,
        FreedesktopIdleTime,
    };

    explicit DBusIdleActivitySource(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                    QObject* parent = nullptr);
    ~DBusIdleActivitySource() override;

    bool start() override;
    void stop() override;
    bool isActive() const override { return m_backend != Backend::None; }
    Backend backend() const { return m_backend; }

    // True when the idle time read by a poll shows input since the previous poll.
    static bool IdleTimeShowsActivity(quint64 previous, quint64 current);
    // How often the idle time is read (the freedesktop service only); one second unless a test shortens it.
    void setPollInterval(int ms) { m_pollTimer.setInterval(ms); }

    static const QString MutterService;
    static const QString MutterPath;
    static const QString MutterInterface;
    static const QString FreedesktopService;
    static const QString FreedesktopPath;
    static const QString FreedesktopInterface;

private Q_SLOTS:
    void onWatchFired(uint id);

private:
    bool startMutter();
    bool startFreedesktop();
    void addUserActiveWatch();
    void poll();

    QDBusConnection m_bus;
    Backend m_backend = Backend::None;
    uint m_watchId = 0;
    quint64 m_lastIdle = 0;
    QTimer m_pollTimer;
    // Bumped by stop(), so that replies to calls made before it are dropped.
    quint64 m_generation = 0;
};
