#pragma once

#include "DateTime.h"

#include <QString>

// Turns a date-time into text after a pattern, with French day and month names and the separators
// "/" (date) and ":" (time). Patterns, letters in either case:
//   c       the date as "dd/mm/yyyy", then " " and the time as "hh:nn:ss" unless the time is midnight
//   d dd    day of the month without / with a leading zero; ddd dddd short / long day name;
//           ddddd the date as "dd/mm/yyyy"; dddddd as "dddd d mmmm yyyy"
//   m mm    month without / with a leading zero; mmm mmmm short / long month name.
//           Right after an h or hh (no other letter in between) m and mm are the minutes instead.
//   yy yyyy two-digit / four-digit year
//   h hh    hour without / with a leading zero; 12-hour clock when am/pm, a/p or ampm follows
//   n nn    minutes; s ss seconds; z zzz milliseconds without / with leading zeros
//   t tt    the time as "hh:nn" / "hh:nn:ss"
//   am/pm   "am" or "pm" in the case written; a/p "a" or "p"; ampm "AM" or "PM"
//   /  :    the date and time separators
//   '...' "..."  literal text (an unclosed quote runs to the end)
// Any other character is copied as it is. An empty pattern means "c".
// The time of day is taken in whole milliseconds, the value times 86 400 000 rounded to nearest with ties to
// even, so the fields are truncated, never rounded up: 0.99999 days reads 23:59:59. A negative value counts
// its days backwards from 30 December 1899 and its time of day forwards from midnight. A value that is not
// finite or lies beyond the 64-bit millisecond range formats as 0 (30/12/1899 00:00:00).
QString FormatDateTime(const QString& format, TDateTime value);
