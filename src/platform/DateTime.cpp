#include "DateTime.h"

#include <cmath>

namespace DateTime {

namespace {
const QDate epoch(1899, 12, 30);
}

TDateTime FromQDateTime(const QDateTime& local)
{
    const QDateTime value = local.toLocalTime();
    const double days = double(epoch.daysTo(value.date()));
    const double ms = double(value.time().msecsSinceStartOfDay());
    // Before the epoch the fraction still counts forward from midnight, but the sign is taken by the days.
    return days >= 0 ? days + ms / MsPerDay : days - ms / MsPerDay;
}

QDateTime ToQDateTime(TDateTime value)
{
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    const qint64 ms = qint64(std::llround(fraction * MsPerDay));
    return QDateTime(epoch.addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

} // namespace DateTime
