/*
 * Tells when a system tray is available and signals when one appears. The constructor interns one
 * selection atom per X screen plus MANAGER, and installs the event filter. isTrayPresent() asks
 * the server on demand who owns those selections, while nativeEventFilter() watches for the
 * announcement of a new owner. Without an XCB connection no filter is installed and no tray is
 * reported.
 */
#include "platform/XEmbedTrayWatcher.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

xcb_connection_t* qtConnection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer. The 0 asks it to create a missing atom, so the name resolves even
// before any tray has used it. A failed request gives XCB_ATOM_NONE, which the callers of the
// stored atoms skip.
xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.constData()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

XEmbedTrayWatcher::XEmbedTrayWatcher(QObject* parent) : QObject(parent)
{
    xcb_connection_t* connection = qtConnection();
    if (!connection)
        return;
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    // A tray owns one selection per X screen, numbered from zero: two screens give
    // _NET_SYSTEM_TRAY_S0 and _NET_SYSTEM_TRAY_S1.
    for (int screen = 0; screen < screens; ++screen)
        m_trayAtoms.push_back(internAtom(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen)));
    m_managerAtom = internAtom(connection, "MANAGER");
    // Qt selects structure events on the root windows of its connection, which brings the MANAGER messages.
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_filtering = true;
}

XEmbedTrayWatcher::~XEmbedTrayWatcher()
{
    // The filter was installed only if there was a connection, and the application object may
    // already be gone at shutdown.
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XEmbedTrayWatcher::isTrayPresent() const
{
    xcb_connection_t* connection = qtConnection();
    if (!connection)
        return false;
    for (const std::uint32_t atom : m_trayAtoms) {
        if (atom == XCB_ATOM_NONE)
            continue;
        // One round trip to the server per atom, ending at the first selection that has an owner.
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr), &std::free);
        if (reply && reply->owner != XCB_WINDOW_NONE)
            return true;
    }
    return false;
}

bool XEmbedTrayWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || m_managerAtom == XCB_ATOM_NONE)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* clientMessage = reinterpret_cast<const xcb_client_message_event_t*>(event);
    // Format 32 means the payload is five 32-bit words, which the read of data32 below relies on.
    if (clientMessage->type != m_managerAtom || clientMessage->format != 32)
        return false;
    // In a MANAGER message word 0 is a timestamp and word 1 the selection that was taken.
    const std::uint32_t selection = clientMessage->data.data32[1];
    for (const std::uint32_t atom : m_trayAtoms) {
        if (atom != XCB_ATOM_NONE && atom == selection) {
            // After Qt has seen the message too: its tray icon, made on this signal, finds the tray settled.
            QMetaObject::invokeMethod(
                this, [this] { emit trayAppeared(); }, Qt::QueuedConnection);
            break;
        }
    }
    // Qt needs the message as well, for the tray icons it already has.
    return false;
}
