#pragma once

#include <QDateTime>

// A point in time as days since 30 December 1899, the time of day as the fraction.
using TDateTime = double;

namespace DateTime {

inline constexpr double MsPerDay = 86400000.0;

TDateTime FromQDateTime(const QDateTime& local);
QDateTime ToQDateTime(TDateTime value);

} // namespace DateTime
