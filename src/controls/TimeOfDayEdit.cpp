/*
 * Holds a whole date-time in m_value and uses the editor as a view of its fraction. The setters
 * write m_value and then call ShowValue, while a user's edit arrives through timeChanged in
 * TimeEdited, with m_showing telling the two apart.
 */
#include "TimeOfDayEdit.h"

#include <cmath>

namespace {
constexpr long double MsPerDay = 86400000.0L;
}

TimeOfDayEdit::TimeOfDayEdit(QWidget* parent) : QTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
    setTimeRange(QTime(0, 0, 0), QTime(23, 59, 59));
    connect(this, &QTimeEdit::timeChanged, this, &TimeOfDayEdit::TimeEdited);
    ShowValue();
}

void TimeOfDayEdit::SetDateTime(TDateTime value)
{
    m_value = value;
    ShowValue();
}

void TimeOfDayEdit::SetTime(TDateTime value)
{
    const long double time = value;
    m_value = TDateTime(truncl(static_cast<long double>(m_value)) + (time - truncl(time)));
    ShowValue();
}

long double TimeOfDayEdit::TimeOfDayMs() const
{
    const long double day = m_value;
    return (day - truncl(day)) * MsPerDay;
}

void TimeOfDayEdit::SetTimeOfDayMs(long double ms)
{
    SetTime(TDateTime(ms / MsPerDay));
}

void TimeOfDayEdit::ShowValue()
{
    // The time of day to the nearest millisecond, as a date-time is split into its fields.
    const long double day = m_value;
    long double ms = std::nearbyint(fabsl(day - truncl(day)) * MsPerDay);
    // A fraction just below 1 can round up to 86400000, which is no valid QTime.
    ms = std::min(ms, MsPerDay - 1);
    // setTime emits timeChanged before it returns; without the flag TimeEdited would overwrite
    // m_value with the rounded, range-limited time.
    m_showing = true;
    setTime(QTime::fromMSecsSinceStartOfDay(int(ms)));
    m_showing = false;
}

void TimeOfDayEdit::TimeEdited(QTime time)
{
    if (m_showing)
        return;
    // The user's time of day on the date held.
    m_value = TDateTime(truncl(static_cast<long double>(m_value)) + time.msecsSinceStartOfDay() / MsPerDay);
}
