#pragma once

#include "platform/Clock.h"

// A clock that stands still until the test moves it.
class FakeClock : public Clock
{
public:
    explicit FakeClock(TDateTime start = 45000.5) : m_now(start) {}
    TDateTime Now() const override { return m_now; }
    void set(TDateTime value) { m_now = value; }
    void advanceMs(double ms) { m_now += ms / DateTime::MsPerDay; }

private:
    TDateTime m_now;
};
