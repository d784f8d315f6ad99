#include "Clock.h"

TDateTime SystemClock::Now() const
{
    return DateTime::FromQDateTime(QDateTime::currentDateTime());
}
