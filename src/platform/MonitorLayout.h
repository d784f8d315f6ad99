#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>

// One monitor of the screen: its rectangle in the screen's physical pixels.
struct Monitor
{
    QRect geometry;
    bool primary = false;

    bool operator==(const Monitor& other) const { return geometry == other.geometry && primary == other.primary; }
};

// The whole screen (the X root window, or the desktop's area) and the monitors that show parts of it, in
// physical pixels. A valid layout has at least one monitor, each inside the screen, and exactly one primary.
struct MonitorLayout
{
    QSize screen;
    QList<Monitor> monitors;

    bool isValid() const { return !monitors.isEmpty(); }
    // The primary monitor's rectangle; empty for an invalid layout.
    QRect primary() const;
    bool operator==(const MonitorLayout& other) const { return screen == other.screen && monitors == other.monitors; }

    // A screen shown whole by one monitor.
    static MonitorLayout singleMonitor(QSize screen);
    // The layout from what the window system reports, best source first: its list of monitors, else its
    // active outputs (CRTCs), else the whole screen as one monitor; a source that is missing (nullopt) or
    // gives no usable monitor is passed over. Each monitor is cut to the screen and dropped when nothing of it
    // remains. The first monitor marked primary stays the primary; with none marked, the first monitor is.
    // Invalid only when the screen itself is empty.
    static MonitorLayout choose(QSize screen, const std::optional<QList<Monitor>>& monitors,
                                const std::optional<QList<Monitor>>& crtcs);
};

// Where the monitors are now. Asked at each use: the layout can change at any time.
class MonitorLayoutSource
{
public:
    virtual ~MonitorLayoutSource() = default;
    // An invalid layout when the window system cannot be asked.
    virtual MonitorLayout Current() = 0;
};

// The source for the session the environment describes: the X server's RandR on X11; none (null) elsewhere,
// where the program goes by the primary screen Qt reports.
std::unique_ptr<MonitorLayoutSource> CreateMonitorLayoutSource(const QProcessEnvironment& env);
