#include "DateTime.h"

#include <cmath>

namespace DateTime {

namespace {
const QDate epoch(1899, 12, 30);
}

Parts Split(TDateTime value)
{
    constexpr qint64 MsPerDayWhole = 86400000;
    const long double scaled = static_cast<long double>(value) * 86400000.0L;
    qint64 total = 0;
    // Strictly inside +-2^63 so that the magnitude below fits.
    if (std::isfinite(scaled) && std::fabs(scaled) < std::ldexp(1.0L, 63))
        total = static_cast<qint64>(std::nearbyint(scaled));
    const quint64 magnitude = total < 0 ? 0 - quint64(total) : quint64(total);
    const qint64 days = qint64(magnitude / MsPerDayWhole);
    Parts parts;
    parts.date = epoch.addDays(total < 0 ? -days : days);
    parts.msOfDay = int(magnitude % MsPerDayWhole);
    return parts;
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
