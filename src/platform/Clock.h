#pragma once

#include <chrono>

// The source of the current wall-clock time. The program reads time only through a clock so that tests can set
// it; a wall clock can be set back, and what measures a period against it handles that.
class Clock
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

// The system's wall clock.
class SystemClock : public Clock
{
public:
    TimePoint now() const override;
};
