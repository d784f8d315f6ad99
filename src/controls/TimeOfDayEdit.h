#pragma once

#include <QTimeEdit>

// A date-time as the picker holds it: days since 30 December 1899, the time of day as the fraction.
using TDateTime = double;

// A time-of-day editor that holds a whole date-time value: it shows and edits the time of day to the second,
// setting Time replaces the time of day and keeps the date, and DateTime reads the whole value back.
class TimeOfDayEdit : public QTimeEdit
{
    Q_OBJECT

public:
    // The value a new picker holds: 15 January 2004, 00:01:00.
    static constexpr TDateTime InitialValue = 38001.00069444445;

    explicit TimeOfDayEdit(QWidget* parent = nullptr);

    TDateTime DateTime() const { return m_value; }
    void SetDateTime(TDateTime value);
    // The date stays; the time of day becomes that of value.
    void SetTime(TDateTime value);
    // The time of day in milliseconds, unrounded, in extended precision; setting it keeps the date.
    long double TimeOfDayMs() const;
    void SetTimeOfDayMs(long double ms);

private:
    void ShowValue();
    void TimeEdited(QTime time);

    TDateTime m_value = InitialValue;
    bool m_showing = false;
};
