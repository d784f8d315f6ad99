#pragma once

#include "platform/WallClockAlarm.h"

// An alarm that rings only when the test says: it keeps what it was last set to, for the test to move its clock
// by that much and ring it.
class FakeWallClockAlarm : public WallClockAlarm
{
public:
    void start(std::chrono::milliseconds fromNow) override
    {
        m_fromNow = fromNow;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    // The wait of the last setting, in milliseconds.
    double fromNowMs() const { return double(m_fromNow.count()); }
    // The moment came, or the clock was changed: rings when set.
    void ring()
    {
        if (!m_active)
            return;
        m_active = false;
        Q_EMIT rang();
    }

private:
    std::chrono::milliseconds m_fromNow{0};
    bool m_active = false;
};
