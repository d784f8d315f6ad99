#include "RotationScheduler.h"

#include "platform/Paths.h"

#include <QAbstractItemModel>
#include <QTimer>

RotationScheduler::RotationScheduler(const Clock& clock, const QAbstractItemModel& pictures, QObject* parent)
    : QObject(parent), m_clock(clock), m_pictures(pictures), m_ticker(new QTimer(this))
{
    m_ticker->setObjectName(QStringLiteral("rotationTicker"));
    m_ticker->setInterval(TickIntervalMs);
    connect(m_ticker, &QTimer::timeout, this, &RotationScheduler::tick);
}

void RotationScheduler::setActive(bool on)
{
    m_active = on;
    m_periodStart = m_clock.now();
    m_elapsedMs = 0;
    Q_EMIT activeChanged(on);
    Q_EMIT elapsedChanged(0);
}

void RotationScheduler::setPeriodMs(double ms)
{
    m_periodMs = ms;
    Q_EMIT periodChanged(ms);
}

void RotationScheduler::restartPeriod()
{
    m_periodStart = m_clock.now();
}

void RotationScheduler::startTicking()
{
    m_ticker->start();
}

bool RotationScheduler::measurePeriod()
{
    m_elapsedMs = std::chrono::duration<double, std::milli>(m_clock.now() - m_periodStart).count();
    Q_EMIT elapsedChanged(m_elapsedMs);
    return m_elapsedMs >= m_periodMs;
}

void RotationScheduler::tick()
{
    if (!m_active || !measurePeriod())
        return;
    // The ticker is off during the step, so ticks never pile up behind a slow composition; the new period
    // starts before the step and the time the step takes counts toward it.
    m_ticker->stop();
    m_periodStart = m_clock.now();
    stepToNext(false);
    m_ticker->start();
}

void RotationScheduler::showNextNow()
{
    m_periodStart = m_clock.now();
    stepToNext(true);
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
