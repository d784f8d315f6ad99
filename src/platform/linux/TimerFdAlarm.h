#pragma once

#include "platform/WallClockAlarm.h"

#include <QTimer>

class QSocketNotifier;

// The wall-clock alarm of Linux: a timerfd on CLOCK_REALTIME set to an absolute moment (TFD_TIMER_ABSTIME), which
// the kernel rings at that moment of the wall clock, and at once after a resume that went past it. With
// TFD_TIMER_CANCEL_ON_SET a change of the clock makes the next read fail with ECANCELED, which rings it too. The
// descriptor is read from the event loop. Where timerfd_create is refused (no descriptor left), a single-shot Qt
// timer stands in: it rings on time while the machine stays awake, late after a suspend.
class TimerFdAlarm : public WallClockAlarm
{
    Q_OBJECT

public:
    explicit TimerFdAlarm(QObject* parent = nullptr);
    ~TimerFdAlarm() override;

    void start(std::chrono::milliseconds fromNow) override;
    void stop() override;
    bool isActive() const override { return m_active; }
    // False while the Qt timer stands in.
    bool followsWallClock() const { return m_fd >= 0; }

private:
    void readExpiry();
    void disarm();
    void ring();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_fallback;
    bool m_active = false;
};
