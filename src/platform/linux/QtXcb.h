#pragma once

#include <xcb/xcb.h>

#include <functional>

// What our X11 watchers share: Qt's own XCB connection, the extensions on it, and a request made on every
// screen's root window.
namespace QtXcb {

// Qt's connection to the X server; null when Qt does not run on xcb or the connection has failed.
xcb_connection_t* Connection();
// The extension's data when the server offers it, else null.
const xcb_query_extension_reply_t* Extension(xcb_connection_t* connection, xcb_extension_t* extension);
// Makes a checked request for each root window; true when the server accepted every one.
bool OnEveryRoot(xcb_connection_t* connection, const std::function<xcb_void_cookie_t(xcb_window_t root)>& request);

} // namespace QtXcb
