#pragma once

#include <QObject>

#include <chrono>
#include <memory>

// Rings once, a given time from now as the wall clock counts it. Qt's timers count on a clock that stops while the
// machine sleeps; the wall clock goes on, so a moment that passed during a suspend rings at wake-up. A change of
// the wall clock (set by hand, or by time synchronisation) rings the alarm too, early: its owner measures again
// against its own clock and sets it anew. A ring may thus come before the moment, never long after it.
class WallClockAlarm : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~WallClockAlarm() override = default;

    // Sets the alarm fromNow from now (0 or less: at once), in place of any earlier setting.
    virtual void start(std::chrono::milliseconds fromNow) = 0;
    // Nothing rings until the next start().
    virtual void stop() = 0;
    // Set and not rung yet.
    virtual bool isActive() const = 0;

Q_SIGNALS:
    // The moment came, or the wall clock was changed; the alarm is no longer set.
    void rang();
};

// The system's alarm. Never null: where the system's wall-clock timer is refused, the alarm counts on Qt's timers.
std::unique_ptr<WallClockAlarm> CreateWallClockAlarm();
