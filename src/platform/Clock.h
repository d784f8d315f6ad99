#pragma once

#include "DateTime.h"

// The source of the current local time. The program reads time only through a clock so that tests can set it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual TDateTime Now() const = 0;
};

// The system's local time.
class SystemClock : public Clock
{
public:
    TDateTime Now() const override;
};
