/*
 * Works on the X connection that Qt itself opened, so nothing here opens or closes one.
 * Connection() looks it up afresh on each call; the other two functions take it as an argument and
 * need it to be non-null.
 */
#include "QtXcb.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <cstdlib>

namespace QtXcb {

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}

const xcb_query_extension_reply_t* Extension(xcb_connection_t* connection, xcb_extension_t* extension)
{
    // XCB caches this data and owns it together with the connection, so callers must not free it.
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data && data->present ? data : nullptr;
}

bool OnEveryRoot(xcb_connection_t* connection, const std::function<xcb_void_cookie_t(xcb_window_t root)>& request)
{
    bool accepted = true;
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection)); roots.rem; xcb_screen_next(&roots)) {
        // Checking waits for the server's answer on each root; a refusal is noted and the
        // remaining roots are still asked.
        if (xcb_generic_error_t* error = xcb_request_check(connection, request(roots.data->root))) {
            accepted = false;
            std::free(error);
        }
    }
    return accepted;
}

} // namespace QtXcb
