/*
 * Supplies the current time straight from the standard library's system clock.
 */
#include "Clock.h"

Clock::TimePoint SystemClock::now() const
{
    return std::chrono::system_clock::now();
}
