#pragma once

#include "platform/MonitorLayout.h"

#include <QMetaType>

// Layouts in data-driven tests.
Q_DECLARE_METATYPE(MonitorLayout)

// Monitors the test sets; an invalid layout until it does.
class FakeMonitorLayoutSource : public MonitorLayoutSource
{
public:
    MonitorLayout Current() override
    {
        ++m_asked;
        return m_layout;
    }
    void set(const MonitorLayout& layout) { m_layout = layout; }
    // How many times the layout was asked for.
    int asked() const { return m_asked; }

    // A layout of the given screen with these monitors, the first of them primary.
    static MonitorLayout layout(QSize screen, const QList<QRect>& monitors)
    {
        MonitorLayout result;
        result.screen = screen;
        for (const QRect& rect : monitors)
            result.monitors.append({rect, result.monitors.isEmpty()});
        return result;
    }

private:
    MonitorLayout m_layout;
    int m_asked = 0;
};
