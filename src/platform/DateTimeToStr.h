#pragma once

#include "DateTime.h"

#include <QLocale>
#include <QString>

// A date-time as text in the default locale: its short date with a four-digit year, then, unless the time of
// day is midnight (hours, minutes and seconds all zero), a space and its long time without a time zone.
// French settings give "30/12/1899" and "15/12/2026 10:42:16". The time of day is taken in whole milliseconds
// (rounded to nearest, ties to even); a negative value counts its days backwards from 30 December 1899 and its
// time forwards from midnight; a value that is not finite or beyond the 64-bit millisecond range reads as 0.
QString DateTimeToStr(TDateTime value);

namespace DateTimeToStrDetail {
// The locale's short date format with any two-digit year widened to four digits.
QString ShortDateFormat(const QLocale& locale);
// The locale's long time format without its time-zone fields.
QString LongTimeFormat(const QLocale& locale);
} // namespace DateTimeToStrDetail
