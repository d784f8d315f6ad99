#include "RotationScheduler.h"

#include "platform/Paths.h"

#include <QAbstractItemModel>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

RotationScheduler::RotationScheduler(const Clock& clock, const QAbstractItemModel& pictures,
                                     std::unique_ptr<WallClockAlarm> alarm, QObject* parent)
    : QObject(parent), m_clock(clock), m_pictures(pictures), m_alarm(alarm ? std::move(alarm) : CreateWallClockAlarm()),
      m_ticker(new QTimer(this))
{
    m_ticker->setObjectName(QStringLiteral("rotationTicker"));
    m_ticker->setInterval(TickIntervalMs);
    connect(m_ticker, &QTimer::timeout, this, &RotationScheduler::tick);
    connect(m_alarm.get(), &WallClockAlarm::rang, this, &RotationScheduler::tick);
}

RotationScheduler::~RotationScheduler() = default;

void RotationScheduler::setActive(bool on)
{
    m_active = on;
    m_periodStart = m_clock.now();
    m_elapsedMs = 0;
    setAlarm();
    followCountdownViews();
    Q_EMIT activeChanged(on);
    Q_EMIT elapsedChanged(0);
}

void RotationScheduler::setPeriodMs(double ms)
{
    m_periodMs = ms;
    setAlarm();
    Q_EMIT periodChanged(ms);
}

void RotationScheduler::restartPeriod()
{
    m_periodStart = m_clock.now();
    setAlarm();
}

void RotationScheduler::setCountdownShown(bool shown)
{
    m_countdownViews = std::max(0, m_countdownViews + (shown ? 1 : -1));
    if (shown && m_active)
        measurePeriod();
    followCountdownViews();
}

void RotationScheduler::followCountdownViews()
{
    const bool wanted = m_active && m_countdownViews > 0;
    // A ticker already running keeps its pace.
    if (wanted && !m_ticker->isActive())
        m_ticker->start();
    else if (!wanted)
        m_ticker->stop();
}

void RotationScheduler::setAlarm()
{
    if (!m_active) {
        m_alarm->stop();
        return;
    }
    // The longest wait set at once (about 24.8 days); a longer period is measured again when it rings.
    constexpr double LongestWaitMs = std::numeric_limits<int>::max();
    const double elapsedMs = std::chrono::duration<double, std::milli>(m_clock.now() - m_periodStart).count();
    // A millisecond more than what remains, so that the clock, read at the ring with its rounding, has reached the
    // period's end; not-a-number waits the longest.
    double waitMs = std::ceil(m_periodMs - elapsedMs) + 1;
    if (!(waitMs < LongestWaitMs))
        waitMs = LongestWaitMs;
    // Never sooner than a tick: a period of 0 steps ten times a second, and a period already over (shortened, or
    // the clock set forward) steps at the next tick, as with the ticker alone.
    waitMs = std::max<double>(waitMs, TickIntervalMs);
    m_alarm->start(std::chrono::milliseconds(qint64(waitMs)));
}

bool RotationScheduler::measurePeriod()
{
    m_elapsedMs = std::chrono::duration<double, std::milli>(m_clock.now() - m_periodStart).count();
    Q_EMIT elapsedChanged(m_elapsedMs);
    return m_elapsedMs >= m_periodMs;
}

void RotationScheduler::tick()
{
    if (!m_active)
        return;
    if (!measurePeriod()) {
        // The alarm rang early (the clock was changed) or a tick came first: it waits for the period's end again.
        if (!m_alarm->isActive())
            setAlarm();
        return;
    }
    // The ticker and the alarm are off during the step, so ticks never pile up behind a slow composition; the new
    // period starts before the step and the time the step takes counts toward it.
    m_ticker->stop();
    m_alarm->stop();
    m_periodStart = m_clock.now();
    stepToNext(false);
    setAlarm();
    followCountdownViews();
}

void RotationScheduler::showNextNow()
{
    m_periodStart = m_clock.now();
    stepToNext(true);
    setAlarm();
}

void RotationScheduler::stepToNext(bool passMissing)
{
    const int count = m_pictures.rowCount();
    for (int tries = 1; count > 0; ++tries) {
        // In 64 bits: an index read from the settings file may be the largest integer.
        const qint64 next = qint64(m_currentIndex) + 1;
        m_currentIndex = next >= 0 && next < count ? int(next) : 0;
        const QString path = m_pictures.index(m_currentIndex, 0).data(Qt::DisplayRole).toString();
        if (Paths::FileExists(path)) {
            Q_EMIT pictureDue(m_currentIndex, path);
            return;
        }
        if (tries >= count || (!passMissing && (!m_active || !measurePeriod())))
            return;
        m_periodStart = m_clock.now();
    }
}
