#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>

class QAbstractNativeEventFilter;

// What our X11 watchers share: on Qt's own XCB connection, an extension's events selected on every screen's
// root window, with a native event filter installed to see them, and both undone when stopped.
class RootEventSelection
{
public:
    // Selects mask on one root window through the extension's own request (checked).
    using Select =
        std::function<xcb_void_cookie_t(xcb_connection_t* connection, xcb_window_t root, std::uint32_t mask)>;

    RootEventSelection(xcb_extension_t* extension, Select select, QAbstractNativeEventFilter* filter);
    ~RootEventSelection();
    RootEventSelection(const RootEventSelection&) = delete;
    RootEventSelection& operator=(const RootEventSelection&) = delete;

    // Selects mask on every root and installs the filter. The extension's data on success; null without
    // X11, without the extension or when the server refuses the selection. Call only while inactive.
    const xcb_query_extension_reply_t* Start(std::uint32_t mask);
    // Removes the filter and the selection. Stopping an inactive selection does nothing.
    void Stop();
    bool IsActive() const { return m_active; }
    // Qt's connection while active.
    xcb_connection_t* Connection() const { return m_connection; }

private:
    bool SelectOnEveryRoot(std::uint32_t mask);

    xcb_extension_t* m_extension;
    Select m_select;
    QAbstractNativeEventFilter* m_filter;
    xcb_connection_t* m_connection = nullptr;
    bool m_active = false;
};
