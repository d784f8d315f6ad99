#include "WaylandIdleActivitySource.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <cstring>

// The C callbacks of libwayland, forwarded to the source.
struct WaylandIdleActivitySource::Listeners
{
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
    {
        auto* self = static_cast<WaylandIdleActivitySource*>(data);
        // Version 1 of each is all we use. The first seat is the user's.
        if (!self->m_seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
            self->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (!self->m_extNotifier && std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
            self->m_extNotifier = static_cast<ext_idle_notifier_v1*>(
                wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        } else if (!self->m_kdeIdle && std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
            self->m_kdeIdle =
                static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
        }
    }
    static void globalRemoved(void*, wl_registry*, uint32_t) {}

    static void idled(void* data, ext_idle_notification_v1*)
    {
        static_cast<WaylandIdleActivitySource*>(data)->seatIdled();
    }
    static void resumed(void* data, ext_idle_notification_v1*)
    {
        static_cast<WaylandIdleActivitySource*>(data)->seatResumed();
    }
    static void kdeIdle(void* data, org_kde_kwin_idle_timeout*)
    {
        static_cast<WaylandIdleActivitySource*>(data)->seatIdled();
    }
    static void kdeResumed(void* data, org_kde_kwin_idle_timeout*)
    {
        static_cast<WaylandIdleActivitySource*>(data)->seatResumed();
    }

    static constexpr wl_registry_listener Registry{global, globalRemoved};
    static constexpr ext_idle_notification_v1_listener ExtNotification{idled, resumed};
    static constexpr org_kde_kwin_idle_timeout_listener KdeTimeout{kdeIdle, kdeResumed};
};

WaylandIdleActivitySource::WaylandIdleActivitySource(const QString& display, QObject* parent)
    : InputActivitySource(parent), m_displayName(display)
{
    m_reportTimer.setInterval(IdleTimeoutMs);
    connect(&m_reportTimer, &QTimer::timeout, this, &InputActivitySource::activity);
}

WaylandIdleActivitySource::~WaylandIdleActivitySource()
{
    stop();
}

bool WaylandIdleActivitySource::start()
{
    if (isActive())
        return true;
    if (m_displayName.isEmpty())
        return false;
    m_display = wl_display_connect(m_displayName.toLocal8Bit().constData());
    if (!m_display)
        return false;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &Listeners::Registry, this);
    // One round trip brings every global; it waits on the compositor, which answers at once unless it hangs,
    // and then the whole session hangs with it.
    if (wl_display_roundtrip(m_display) < 0 || !m_seat || (!m_extNotifier && !m_kdeIdle)) {
        disconnectFromCompositor();
        return false;
    }
    // The notification starts in the active state: the seat counts as active until IdleTimeoutMs pass.
    if (m_extNotifier) {
        m_extNotification = ext_idle_notifier_v1_get_idle_notification(m_extNotifier, IdleTimeoutMs, m_seat);
        ext_idle_notification_v1_add_listener(m_extNotification, &Listeners::ExtNotification, this);
        m_protocol = Protocol::ExtIdleNotify;
    } else {
        m_kdeTimeout = org_kde_kwin_idle_get_idle_timeout(m_kdeIdle, m_seat, IdleTimeoutMs);
        org_kde_kwin_idle_timeout_add_listener(m_kdeTimeout, &Listeners::KdeTimeout, this);
        m_protocol = Protocol::KdeIdle;
    }
    if (wl_display_flush(m_display) < 0) {
        disconnectFromCompositor();
        return false;
    }
    m_socket = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    connect(m_socket, &QSocketNotifier::activated, this, &WaylandIdleActivitySource::readEvents);
    m_reportTimer.start();
    return true;
}

void WaylandIdleActivitySource::stop()
{
    if (m_display)
        disconnectFromCompositor();
}

void WaylandIdleActivitySource::readEvents()
{
    // The reading protocol of libwayland: events already queued are dispatched before the socket is read.
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0) {
            disconnectFromCompositor();
            return;
        }
    }
    // The compositor gone (end of the session) or an error on the connection: nothing is reported any more.
    if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0)
        disconnectFromCompositor();
}

void WaylandIdleActivitySource::seatIdled()
{
    m_reportTimer.stop();
}

void WaylandIdleActivitySource::seatResumed()
{
    Q_EMIT activity();
    m_reportTimer.start();
}

void WaylandIdleActivitySource::disconnectFromCompositor()
{
    m_reportTimer.stop();
    if (m_socket) {
        // This may run inside the notifier's own signal: it goes once control is back in the event loop.
        m_socket->setEnabled(false);
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (m_extNotification)
        ext_idle_notification_v1_destroy(m_extNotification);
    if (m_extNotifier)
        ext_idle_notifier_v1_destroy(m_extNotifier);
    if (m_kdeTimeout)
        org_kde_kwin_idle_timeout_release(m_kdeTimeout);
    if (m_kdeIdle)
        org_kde_kwin_idle_destroy(m_kdeIdle);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display) {
        wl_display_flush(m_display);
        wl_display_disconnect(m_display);
    }
    m_extNotification = nullptr;
    m_extNotifier = nullptr;
    m_kdeTimeout = nullptr;
    m_kdeIdle = nullptr;
    m_seat = nullptr;
    m_registry = nullptr;
    m_display = nullptr;
    m_protocol = Protocol::None;
}
