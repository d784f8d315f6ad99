#include "X11ScreenSaverWatcher.h"

#include "QtXcb.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

X11ScreenSaverWatcher::X11ScreenSaverWatcher(QObject* parent) : ScreenSaverRequestSource(parent)
{}

X11ScreenSaverWatcher::~X11ScreenSaverWatcher()
{
    stop();
}

bool X11ScreenSaverWatcher::start()
{
    if (m_active)
        return true;
    m_connection = QtXcb::Connection();
    if (!m_connection)
        return false;
    const xcb_query_extension_reply_t* extension = QtXcb::Extension(m_connection, &xcb_screensaver_id);
    if (!extension)
        return false;
    m_firstEvent = extension->first_event;
    if (!selectNotify(XCB_SCREENSAVER_EVENT_NOTIFY_MASK))
        return false;
    m_saverOn = false;
    m_resetPending = false;
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_active = true;
    return true;
}

void X11ScreenSaverWatcher::stop()
{
    if (!m_active)
        return;
    m_active = false;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (!xcb_connection_has_error(m_connection)) {
        selectNotify(0);
        xcb_flush(m_connection);
    }
}

bool X11ScreenSaverWatcher::selectNotify(std::uint32_t mask)
{
    return QtXcb::OnEveryRoot(m_connection, [this, mask](xcb_window_t root) {
        return xcb_screensaver_select_input_checked(m_connection, root, mask);
    });
}

bool X11ScreenSaverWatcher::HandleNotify(int state, bool ourWindowActive)
{
    switch (state) {
    case On:
        // Several screens report the same saver: only its start counts.
        if (m_saverOn)
            return false;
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
    if (!m_active || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != m_firstEvent + XCB_SCREENSAVER_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_screensaver_notify_event_t*>(event);
    if (HandleNotify(notify->state, QGuiApplication::focusWindow() != nullptr)) {
        xcb_force_screen_saver(m_connection, XCB_SCREEN_SAVER_RESET);
        xcb_flush(m_connection);
        Q_EMIT screenSaverRequested();
    }
    return true;
}
