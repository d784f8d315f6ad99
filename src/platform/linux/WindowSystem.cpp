#include "platform/WindowSystem.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

void WindowSystem::FlushRequests()
{
    // Wayland compositors take a window's geometry from its surface commits; only X11 buffers requests here.
    if (!qGuiApp)
        return;
    // The offscreen platform answers as X11 too, without a connection.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
        xcb_flush(connection);
}
