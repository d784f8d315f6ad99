#pragma once

#include "platform/InputActivitySource.h"

#include <QString>
#include <QTimer>

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

// The input watch of a Wayland session, through the compositor's own idle notification, on a connection of its
// own: it serves whichever platform Qt runs on, Xwayland included, and sees the input to every window of the
// session. Two protocols are known:
// - ext-idle-notify-v1, the standard one, used where offered;
// - org_kde_kwin_idle, which KWin and wlroots compositors (sway 1.7) offer.
// A compositor with neither, or without a seat, makes start() refuse.
//
// The compositor tells when the seat has been idle for IdleTimeoutMs and when input resumes; it never reports
// single events. So the source reports activity when input resumes and then every IdleTimeoutMs while the seat
// stays active: a countdown re-armed by it runs out between its length and IdleTimeoutMs more after the last
// input. The compositor counts every kind of input (presses, the middle button and Alt combinations too), and
// an idle inhibitor of another program (a video playing) keeps the seat active.
class WaylandIdleActivitySource : public InputActivitySource
{
    Q_OBJECT

public:
    enum class Protocol
    {
        None,
        ExtIdleNotify,
        KdeIdle,
    };

    static constexpr int IdleTimeoutMs = 500;

    // display: the compositor's socket as WAYLAND_DISPLAY names it (a name in $XDG_RUNTIME_DIR or an absolute
    // path). An empty name refuses to start rather than guess the session's default display.
    explicit WaylandIdleActivitySource(const QString& display, QObject* parent = nullptr);
    ~WaylandIdleActivitySource() override;

    bool start() override;
    void stop() override;
    bool isActive() const override { return m_protocol != Protocol::None; }
    Protocol protocol() const { return m_protocol; }

    // How often activity is reported while the seat is active; IdleTimeoutMs unless a test shortens it.
    void setReportInterval(int ms) { m_reportTimer.setInterval(ms); }

private:
    struct Listeners;
    friend struct Listeners;

    void readEvents();
    void seatIdled();
    void seatResumed();
    // Drops the connection and everything bound through it.
    void disconnectFromCompositor();

    QString m_displayName;
    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    ext_idle_notifier_v1* m_extNotifier = nullptr;
    ext_idle_notification_v1* m_extNotification = nullptr;
    org_kde_kwin_idle* m_kdeIdle = nullptr;
    org_kde_kwin_idle_timeout* m_kdeTimeout = nullptr;
    QSocketNotifier* m_socket = nullptr;
    QTimer m_reportTimer;
    Protocol m_protocol = Protocol::None;
};
