#include "TimerFdAlarm.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <limits>

namespace {

// The longest setting, about 24.8 days (the most a Qt timer takes): a longer wait rings then and is set again.
constexpr std::chrono::milliseconds LongestWait{std::numeric_limits<int>::max()};

} // namespace

std::unique_ptr<WallClockAlarm> CreateWallClockAlarm()
{
    return std::make_unique<TimerFdAlarm>();
}

TimerFdAlarm::TimerFdAlarm(QObject* parent)
    : WallClockAlarm(parent), m_fd(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
{
    m_fallback.setSingleShot(true);
    connect(&m_fallback, &QTimer::timeout, this, &TimerFdAlarm::ring);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TimerFdAlarm::readExpiry);
}

TimerFdAlarm::~TimerFdAlarm()
{
    if (m_fd < 0)
        return;
    // The notifier lets go of the descriptor before it closes.
    delete m_notifier;
    ::close(m_fd);
}

void TimerFdAlarm::start(std::chrono::milliseconds fromNow)
{
    const std::chrono::milliseconds wait = std::clamp(fromNow, std::chrono::milliseconds(0), LongestWait);
    m_fallback.stop();
    m_active = true;
    timespec now{};
    if (m_fd >= 0 && clock_gettime(CLOCK_REALTIME, &now) == 0) {
        const std::int64_t ns = std::int64_t(now.tv_nsec) + (wait.count() % 1000) * 1000000;
        itimerspec setting{};
        setting.it_value.tv_sec = now.tv_sec + time_t(wait.count() / 1000 + ns / 1000000000);
        setting.it_value.tv_nsec = long(ns % 1000000000);
        // A moment already past rings at once (the clock's own reading is never the all-zero value that disarms).
        // Setting the timer again clears an expiry not read yet.
        if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &setting, nullptr) == 0)
            return;
    }
    m_fallback.start(int(wait.count()));
}

void TimerFdAlarm::stop()
{
    m_active = false;
    m_fallback.stop();
    disarm();
}

void TimerFdAlarm::disarm()
{
    if (m_fd < 0)
        return;
    const itimerspec off{};
    timerfd_settime(m_fd, 0, &off, nullptr);
}

void TimerFdAlarm::readExpiry()
{
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(m_fd, &expirations, sizeof expirations);
    if (got == ssize_t(sizeof expirations)) {
        ring();
    } else if (got < 0 && errno == ECANCELED) {
        // The clock was changed (or a resume moved it on): the timer would still run to the old moment.
        disarm();
        ring();
    }
    // Otherwise (EAGAIN) the alarm was set again after the descriptor showed ready: nothing is due.
}

void TimerFdAlarm::ring()
{
    // A ring after stop() or a second report of one moment is no news.
    if (!m_active)
        return;
    m_active = false;
    Q_EMIT rang();
}
