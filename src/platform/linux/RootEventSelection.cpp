/*
 * Keeps an X event selection and a native event filter together as a pair. Start() installs the
 * filter only after every root window accepted the selection, and m_active records that both are
 * in place, which is what Stop() goes by. The connection is borrowed from Qt and is not closed
 * here.
 */
#include "RootEventSelection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <cstdlib>
#include <utility>

RootEventSelection::RootEventSelection(xcb_extension_t* extension, Select select, QAbstractNativeEventFilter* filter)
    : m_extension(extension), m_select(std::move(select)), m_filter(filter)
{}

RootEventSelection::~RootEventSelection()
{
    Stop();
}

const xcb_query_extension_reply_t* RootEventSelection::Start(std::uint32_t mask)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    m_connection = x11 ? x11->connection() : nullptr;
    if (!m_connection || xcb_connection_has_error(m_connection))
        return nullptr;
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(m_connection, m_extension);
    if (!data || !data->present || !SelectOnEveryRoot(mask))
        return nullptr;
    QCoreApplication::instance()->installNativeEventFilter(m_filter);
    m_active = true;
    return data;
}

void RootEventSelection::Stop()
{
    // The destructor calls Stop() too, so a second call after an explicit one must have no effect.
    if (!m_active)
        return;
    m_active = false;
    // The application object may already be gone when this one is destroyed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(m_filter);
    if (!xcb_connection_has_error(m_connection)) {
        // A mask of 0 asks for no events.
        SelectOnEveryRoot(0);
        xcb_flush(m_connection);
    }
}

bool RootEventSelection::SelectOnEveryRoot(std::uint32_t mask)
{
    bool accepted = true;
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); roots.rem; xcb_screen_next(&roots)) {
        // A refusal does not end the loop, so when Stop() clears the mask the remaining roots are
        // still reached.
        if (xcb_generic_error_t* error =
                xcb_request_check(m_connection, m_select(m_connection, roots.data->root, mask))) {
            accepted = false;
            std::free(error);
        }
    }
    return accepted;
}
