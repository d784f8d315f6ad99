#pragma once

#include "platform/Clock.h"

// A clock that stands still until the test moves it.
class FakeClock : public Clock
{
public:
    // By default a fixed moment, the same in every run.
    static constexpr TimePoint DefaultStart = TimePoint(std::chrono::seconds(1'700'000'000));

    explicit FakeClock(TimePoint start = DefaultStart) : m_now(start) {}
    TimePoint now() const override { return m_now; }
    void set(TimePoint value) { m_now = value; }
    // Moves the clock by ms milliseconds (backwards when negative).
    void advanceMs(double ms)
    {
        m_now += std::chrono::round<TimePoint::duration>(std::chrono::duration<double, std::milli>(ms));
    }

private:
    TimePoint m_now;
};
