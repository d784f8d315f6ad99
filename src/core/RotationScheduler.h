#pragma once

#include "platform/Clock.h"
#include "platform/WallClockAlarm.h"

#include <QObject>

#include <memory>

class QAbstractItemModel;
class QTimer;

// The wallpaper rotation: whether it runs, the length of its period and which entry of the picture list comes
// next. While it runs, a tick measures the period against the clock, so late or lost ticks do not stretch it, and
// at the period's end the next entry whose file exists is due. The ticks come from a wall-clock alarm set for the
// period's end (it rings after a suspend and when the clock is changed too), and every 100 ms only while a view
// shows the countdown: at rest nothing wakes the program before a picture is due. The list is read from a model's
// display role, row by row.
class RotationScheduler : public QObject
{
    Q_OBJECT

public:
    static constexpr int TickIntervalMs = 100;

    // The clock and the list must outlive the scheduler. Without an alarm, the system's is used.
    RotationScheduler(const Clock& clock, const QAbstractItemModel& pictures,
                      std::unique_ptr<WallClockAlarm> alarm = {}, QObject* parent = nullptr);
    ~RotationScheduler() override;

    bool isActive() const { return m_active; }
    // Switching on or off starts a new period; activeChanged and elapsedChanged(0) tell the change.
    void setActive(bool on);
    double periodMs() const { return m_periodMs; }
    // The new length applies to the running period.
    void setPeriodMs(double ms);
    // The time into the running period, as measured at the last tick.
    double elapsedMs() const { return m_elapsedMs; }
    // The entry shown last: the next step goes to the one after it. Any value is taken (it comes from the
    // settings file); the step wraps round to the first entry when the next one is outside the list.
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int row) { m_currentIndex = row; }
    // When the running period began; a new period starts now (a picture was chosen by hand).
    Clock::TimePoint periodStart() const { return m_periodStart; }
    void restartPeriod();

    // A view that shows the countdown tells when it shows and when it no longer does: the 100 ms tick runs while
    // the rotation runs and at least one view shows it. A view that comes into sight is given the time at once.
    void setCountdownShown(bool shown);
    // One tick: measures the period and, at its end while the rotation runs, steps to the next entry. A missing
    // file is passed over by measuring the period once more: with a period of a second or more the next entry
    // is tried one period later; with a period of 0 or less at once, and the tries end after one pass.
    void tick();
    // The next entry now, on request: a new period starts with it, and missing files are passed over at once
    // (one pass over the list at most), whether the rotation runs or not.
    void showNextNow();

Q_SIGNALS:
    void activeChanged(bool active);
    void periodChanged(double ms);
    void elapsedChanged(double ms);
    // The entry at row is the next picture; its file existed when it was chosen.
    void pictureDue(int row, const QString& path);

private:
    // Measures the running period; true when it has reached its length.
    bool measurePeriod();
    void stepToNext(bool passMissing);
    // Sets the alarm for the running period's end, as the clock tells it now; off while the rotation is.
    void setAlarm();
    // Runs the ticker while the rotation runs and a view shows the countdown.
    void followCountdownViews();

    const Clock& m_clock;
    const QAbstractItemModel& m_pictures;
    std::unique_ptr<WallClockAlarm> m_alarm;
    QTimer* m_ticker;
    int m_countdownViews = 0;
    bool m_active = false;
    double m_periodMs = 60000;
    double m_elapsedMs = 0;
    int m_currentIndex = 0;
    Clock::TimePoint m_periodStart;
};
