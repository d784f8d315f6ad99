#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// A date and time as the windows show them. A date-time that is not valid (a file that is not there) shows as the
// zero date, 30 December 1899 at midnight. Either text leaves the time out when it is midnight to the second.
namespace DateTimeText {

// Fixed digits whatever the locale: "dd/MM/yyyy", then " hh:mm:ss" (24-hour clock): "15/01/2004 13:45:30".
QString Numeric(const QDateTime& value);

// In the default locale: its short date with a four-digit year, then a space and its long time without a time
// zone. French settings give "30/12/1899" and "15/12/2026 10:42:16".
QString Local(const QDateTime& value);

// The locale's short date format with any two-digit year widened to four digits.
QString ShortDateFormat(const QLocale& locale);
// The locale's long time format without its time-zone fields.
QString LongTimeFormat(const QLocale& locale);

} // namespace DateTimeText
