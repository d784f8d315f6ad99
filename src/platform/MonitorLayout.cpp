/*
 * Builds a layout that keeps the header's promises from raw monitor lists. choose tries its
 * sources in order, passes each through usable, settles the primary mark on what is left and falls
 * back to singleMonitor. Marks are settled only after the cutting, so a primary lying wholly off
 * the screen gives way to a monitor that remains.
 */
#include "MonitorLayout.h"

namespace {

// The monitors cut to the screen, without those left empty; primary as marked.
QList<Monitor> usable(const QList<Monitor>& monitors, const QRect& screen)
{
    QList<Monitor> kept;
    for (const Monitor& monitor : monitors) {
        // On a 1920 pixel wide screen, a monitor 1920 wide at x = 1000 keeps 920 pixels of width.
        const QRect inside = monitor.geometry.intersected(screen);
        if (!inside.isEmpty())
            kept.append({inside, monitor.primary});
    }
    return kept;
}

} // namespace

QRect MonitorLayout::primary() const
{
    for (const Monitor& monitor : monitors) {
        if (monitor.primary)
            return monitor.geometry;
    }
    return {};
}

MonitorLayout MonitorLayout::singleMonitor(QSize screen)
{
    MonitorLayout layout;
    layout.screen = screen;
    if (!screen.isEmpty())
        layout.monitors.append({QRect(QPoint(0, 0), screen), true});
    return layout;
}

MonitorLayout MonitorLayout::choose(QSize screen, const std::optional<QList<Monitor>>& monitors,
                                    const std::optional<QList<Monitor>>& crtcs)
{
    if (screen.isEmpty())
        return {};
    const QRect whole(QPoint(0, 0), screen);
    for (const auto* source : {&monitors, &crtcs}) {
        if (!source->has_value())
            continue;
        QList<Monitor> kept = usable(**source, whole);
        if (kept.isEmpty())
            continue;
        // One primary: the first one marked, else the first monitor.
        bool found = false;
        for (Monitor& monitor : kept) {
            // found must be updated after this line; the other way round, every mark would be
            // cleared.
            monitor.primary = monitor.primary && !found;
            found = found || monitor.primary;
        }
        if (!found)
            kept.first().primary = true;
        MonitorLayout layout;
        layout.screen = screen;
        layout.monitors = kept;
        return layout;
    }
    return singleMonitor(screen);
}
