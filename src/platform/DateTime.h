#pragma once

#include <QDateTime>

// A point in time as days since 30 December 1899, the time of day as the fraction.
using TDateTime = double;

namespace DateTime {

inline constexpr double MsPerDay = 86400000.0;

TDateTime FromQDateTime(const QDateTime& local);

// A value as its calendar day and its time of day in whole milliseconds (rounded half to even). Values that are
// not finite or lie beyond 2^63 milliseconds read as the zero date.
struct Parts
{
    QDate date;
    int msOfDay = 0;
};
Parts Split(TDateTime value);
QDateTime ToQDateTime(TDateTime value);

} // namespace DateTime
