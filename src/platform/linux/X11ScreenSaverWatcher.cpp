/*
 * Turns an X server screen saver start into screenSaverRequested() when one of the application's
 * windows has the focus. start() selects the notifications and clears the saver state, then
 * nativeEventFilter() picks them out of Qt's event stream and asks HandleNotify() whether to act.
 * The state lives in m_saverOn, so that one saver start leads to at most one reset and one signal.
 */
#include "X11ScreenSaverWatcher.h"

#include <QGuiApplication>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

X11ScreenSaverWatcher::X11ScreenSaverWatcher(QObject* parent)
    : ScreenSaverRequestSource(parent), m_selection(
                                            &xcb_screensaver_id,
                                            [](xcb_connection_t* connection, xcb_window_t root, std::uint32_t mask) {
                                                return xcb_screensaver_select_input_checked(connection, root, mask);
                                            },
                                            this)
{}

X11ScreenSaverWatcher::~X11ScreenSaverWatcher()
{
    stop();
}

bool X11ScreenSaverWatcher::start()
{
    if (m_selection.IsActive())
        return true;
    const xcb_query_extension_reply_t* extension = m_selection.Start(XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    if (!extension)
        return false;
    // The server assigns extension event numbers at run time, so the filter needs this base to
    // recognise the notification.
    m_firstEvent = extension->first_event;
    m_saverOn = false;
    m_resetPending = false;
    return true;
}

void X11ScreenSaverWatcher::stop()
{
    m_selection.Stop();
}

bool X11ScreenSaverWatcher::HandleNotify(int state, bool ourWindowActive)
{
    switch (state) {
    case On:
        // Several screens report the same saver: only its start counts.
        if (m_saverOn)
            return false;
        // Recorded even when another program is in front. With two screens and our window active,
        // the first On returns true and the second false, giving one request.
        m_saverOn = true;
        m_resetPending = ourWindowActive;
        return ourWindowActive;
    case Off:
    case Disabled:
        // Either the end of the saver we reset, or the user (or another program) ended it.
        m_saverOn = false;
        m_resetPending = false;
        return false;
    default:
        // Cycle: the saver is still running.
        return false;
    }
}

bool X11ScreenSaverWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    Q_UNUSED(result)
    if (!m_selection.IsActive() || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off before comparing.
    if ((event->response_type & 0x7f) != m_firstEvent + XCB_SCREENSAVER_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_screensaver_notify_event_t*>(event);
    if (HandleNotify(notify->state, QGuiApplication::focusWindow() != nullptr)) {
        xcb_force_screen_saver(m_selection.Connection(), XCB_SCREEN_SAVER_RESET);
        // The reset is only queued until the flush, which sends it before any directly connected
        // slot runs.
        xcb_flush(m_selection.Connection());
        Q_EMIT screenSaverRequested();
    }
    return true;
}
