/*
 * Turns RandR events from an X server into a Qt signal. The constructor creates the socket
 * notifier as its very last step, so the watch counts as active only when every earlier step
 * succeeded. From then on the event loop calls readEvents() whenever the connection has data. The
 * connection is closed only in the destructor, also when the setup stopped halfway.
 */
#include "RandrScreenChangeWatch.h"

#include <QSocketNotifier>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>

RandrScreenChangeWatch::RandrScreenChangeWatch(const QString& display, QObject* parent) : ScreenChangeWatch(parent)
{
    // An empty name would make xcb_connect fall back to the process's own DISPLAY.
    if (display.isEmpty())
        return;
    int screenNumber = 0;
    m_connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    // Even a failed connection has to be released with xcb_disconnect, so it stays in m_connection
    // for the destructor.
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_randr_id);
    if (!extension || !extension->present)
        return;
    xcb_randr_query_version_reply_t* version = xcb_randr_query_version_reply(
        m_connection, xcb_randr_query_version(m_connection, XCB_RANDR_MAJOR_VERSION, XCB_RANDR_MINOR_VERSION), nullptr);
    // CRTC and output notifications came with RandR 1.2.
    const bool recent = version && (version->major_version > 1 || version->minor_version >= 2);
    std::free(version);
    if (!recent)
        return;
    // The server assigns extension event numbers at run time, so readEvents() can recognise
    // RandR's events only relative to this base.
    m_firstEvent = extension->first_event;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (; it.rem > 0 && screenNumber > 0; --screenNumber)
        xcb_screen_next(&it);
    if (it.rem == 0)
        return;
    xcb_randr_select_input(m_connection, it.data->root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    // The selection is still in XCB's output buffer, and readEvents() only reads; without the
    // flush the server might not learn of it.
    xcb_flush(m_connection);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RandrScreenChangeWatch::readEvents);
}

RandrScreenChangeWatch::~RandrScreenChangeWatch()
{
    // The notifier goes first because it watches the descriptor that xcb_disconnect closes.
    delete m_notifier;
    if (m_connection)
        xcb_disconnect(m_connection);
}

void RandrScreenChangeWatch::readEvents()
{
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent by another client. With a base of 89, a screen change is
        // 89 and arrives as 217 when sent that way; the mask makes both 89.
        const int type = event->response_type & 0x7f;
        changed =
            changed || type == m_firstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == m_firstEvent + XCB_RANDR_NOTIFY;
        std::free(event);
    }
    // A server gone: nothing more will come.
    if (xcb_connection_has_error(m_connection)) {
        // A closed socket stays readable and would wake the event loop over and over. Deletion is
        // deferred because this slot runs inside the notifier's own signal, and the null pointer
        // makes isActive() false.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    // Emitted last, so that slots already see the final state of isActive().
    if (changed)
        Q_EMIT screenChanged();
}

std::unique_ptr<ScreenChangeWatch> CreateScreenChangeWatch(const QProcessEnvironment& env)
{
    if (!env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return nullptr;
    const QString display = env.value(QStringLiteral("DISPLAY"));
    if (display.isEmpty())
        return nullptr;
    return std::make_unique<RandrScreenChangeWatch>(display);
}
