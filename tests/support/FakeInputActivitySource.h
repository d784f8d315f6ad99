#pragma once

#include "platform/InputActivitySource.h"

// An input source the test drives: it counts its starts and stops, can be told to refuse, and reports input
// only while it is active, as a real one does.
class FakeInputActivitySource : public InputActivitySource
{
public:
    bool refuse = false;
    int starts = 0;
    int stops = 0;

    bool start() override
    {
        if (m_active)
            return true;
        ++starts;
        m_active = !refuse;
        return m_active;
    }
    void stop() override
    {
        if (!m_active)
            return;
        ++stops;
        m_active = false;
    }
    bool isActive() const override { return m_active; }

    // One counted input event, as the desktop would report it.
    void input()
    {
        if (m_active)
            Q_EMIT activity();
    }
    // Reports input whatever the state, to check that a stopped source is no longer listened to.
    void inputEvenWhenStopped() { Q_EMIT activity(); }
    // How many connections listen to the reports.
    int listeners() const { return receivers(SIGNAL(activity())); }

private:
    bool m_active = false;
};
