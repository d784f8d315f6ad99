/*
 * Asks an X server where its monitors are and leaves the choice between the answers to
 * MonitorLayout::choose. Current() connects, finds the screen the display name points at, checks
 * RandR's version, then queries the monitors and, when those do not touch the screen, the CRTCs.
 * Only the display name is kept between calls, so each answer reflects the server at that moment.
 */
#include "RandrMonitorLayoutSource.h"
#include "XcbHandles.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using Xcb::Connection;
using Xcb::Reply;

// RandR's monitors (1.5 and later): nullopt when the server does not have them.
std::optional<QList<Monitor>> randrMonitors(xcb_connection_t* c, xcb_window_t root, bool hasMonitors)
{
    if (!hasMonitors)
        return std::nullopt;
    // The argument 1 asks for active monitors only. A failed request gives a null reply and ends
    // as nullopt, which differs from an empty list: there the server did answer, but named no
    // monitor.
    const Reply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    if (!reply)
        return std::nullopt;
    QList<Monitor> monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* info = it.data;
        monitors.append({QRect(info->x, info->y, info->width, info->height), info->primary != 0});
    }
    return monitors;
}

// The CRTCs that show something, the one driving the primary output marked primary.
std::optional<QList<Monitor>> randrCrtcs(xcb_connection_t* c, xcb_window_t root)
{
    // The "current" form returns what the server already knows, without the hardware probing that
    // the plain GetScreenResources request can set off.
    const Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    if (!resources)
        return std::nullopt;
    const Reply<xcb_randr_get_output_primary_reply_t> primary(
        xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root), nullptr));
    // Losing this reply costs only the primary mark: the rectangles below are still collected,
    // with none of them primary.
    const xcb_randr_output_t primaryOutput = primary ? primary->output : xcb_randr_output_t(XCB_NONE);
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
    QList<Monitor> monitors;
    for (int i = 0; i < count; ++i) {
        // The timestamp ties each question to the configuration that the CRTC list came from.
        const Reply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
            c, xcb_randr_get_crtc_info(c, crtcs[i], resources->config_timestamp), nullptr));
        // A CRTC that is switched off has no mode and no size. One without a reply is skipped as
        // well, so a single failure does not discard the others.
        if (!crtc || crtc->mode == XCB_NONE || crtc->width == 0 || crtc->height == 0)
            continue;
        const xcb_randr_output_t* outputs = xcb_randr_get_crtc_info_outputs(crtc.get());
        const int outputCount = xcb_randr_get_crtc_info_outputs_length(crtc.get());
        bool isPrimary = false;
        // One CRTC can drive several outputs, as when a laptop panel is mirrored to a projector;
        // it is primary when any of them is the primary output.
        for (int o = 0; o < outputCount; ++o)
            isPrimary = isPrimary || (primaryOutput != XCB_NONE && outputs[o] == primaryOutput);
        monitors.append({QRect(crtc->x, crtc->y, crtc->width, crtc->height), isPrimary});
    }
    return monitors;
}

} // namespace

RandrMonitorLayoutSource::RandrMonitorLayoutSource(const QString& display) : m_display(display)
{}

MonitorLayout RandrMonitorLayoutSource::Current()
{
    // xcb_connect takes an empty name as a request to use the process's own DISPLAY, which could
    // be a different server from the one meant here.
    if (m_display.isEmpty())
        return {};
    const QByteArray displayName = m_display.toLocal8Bit();
    int screenNumber = 0;
    const Connection connection(xcb_connect(displayName.constData(), &screenNumber));
    xcb_connection_t* c = connection.get();
    // xcb_connect does not return null on failure; the error state of the connection is the only
    // sign.
    if (xcb_connection_has_error(c))
        return {};
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // For a display of ":0.1" screenNumber is 1, so one step reaches the second root. Running out
    // of screens leaves rem at 0, which is caught below.
    for (; it.rem > 0 && screenNumber > 0; --screenNumber)
        xcb_screen_next(&it);
    if (it.rem == 0)
        return {};
    const xcb_screen_t* screen = it.data;
    const QSize size(screen->width_in_pixels, screen->height_in_pixels);

    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (!extension || !extension->present)
        return MonitorLayout::singleMonitor(size);
    const Reply<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(
        c, xcb_randr_query_version(c, XCB_RANDR_MAJOR_VERSION, XCB_RANDR_MINOR_VERSION), nullptr));
    // The CRTC and output requests need RandR 1.2. A 1.1 server therefore gets one monitor as
    // large as the root window.
    if (!version || (version->major_version == 1 && version->minor_version < 2))
        return MonitorLayout::singleMonitor(size);
    // Version 1.4 gives false, 1.5 and 2.0 give true.
    const bool hasMonitors = version->major_version > 1 || version->minor_version >= 5;
    const std::optional<QList<Monitor>> monitors = randrMonitors(c, screen->root, hasMonitors);
    // The CRTCs are asked for only when the monitors show nothing of the screen.
    const QRect whole(QPoint(0, 0), size);
    // On a 1920x1080 screen, a lone monitor at x = 1920 lies wholly outside, since the screen's
    // columns end at 1919, so the CRTCs are asked. A missing or empty list leads there too.
    const bool monitorsShow = monitors && std::any_of(monitors->begin(), monitors->end(),
                                                      [&](const Monitor& m) { return m.geometry.intersects(whole); });
    return MonitorLayout::choose(size, monitors,
                                 monitorsShow ? std::optional<QList<Monitor>>() : randrCrtcs(c, screen->root));
}

// Reads the environment it is given, not the process's own. Null means there is no X server worth
// asking, so callers must check for it.
std::unique_ptr<MonitorLayoutSource> CreateMonitorLayoutSource(const QProcessEnvironment& env)
{
    // Under Wayland an X server (Xwayland) does not know the real monitors.
    if (!env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return nullptr;
    const QString display = env.value(QStringLiteral("DISPLAY"));
    if (display.isEmpty())
        return nullptr;
    return std::make_unique<RandrMonitorLayoutSource>(display);
}
