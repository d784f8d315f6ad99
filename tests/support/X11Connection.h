#pragma once

#include "platform/linux/XcbHandles.h"

#include <QString>

#include <xcb/xcb.h>

#include <cstring>

// The test's own connections to an X server, for looking at what the program did there.

// A connection to display; null when the server cannot be reached. screenNumber, when given, receives the
// display's default screen.
inline Xcb::Connection connectToX(const QString& display, int* screenNumber = nullptr)
{
    Xcb::Connection connection(xcb_connect(display.toLocal8Bit().constData(), screenNumber));
    if (connection && xcb_connection_has_error(connection.get()) != 0)
        connection.reset();
    return connection;
}

// The atom of that name; XCB_ATOM_NONE on failure, or when onlyIfExists and no client has made it yet.
inline xcb_atom_t internAtom(xcb_connection_t* connection, const char* name, bool onlyIfExists = false)
{
    const Xcb::Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, onlyIfExists ? 1 : 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}
