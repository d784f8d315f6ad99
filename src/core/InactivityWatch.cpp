#include "InactivityWatch.h"

#include "platform/InputActivitySource.h"

#include <QTimer>

#include <limits>

namespace {

// The countdown in milliseconds. The delay is a signed 32-bit count of seconds, so its millisecond count can
// leave the 32-bit range (a hand-edited settings file): such a delay is held at the longest countdown the timer
// takes. A delay of 0 or less gives 0: the countdown never runs out.
int countdownMs(int seconds)
{
    const qint64 ms = qint64(seconds) * 1000;
    if (ms <= 0)
        return 0;
    return int(qMin<qint64>(ms, std::numeric_limits<int>::max()));
}

} // namespace

InactivityWatch::InactivityWatch(InputActivitySource* source, QObject* parent)
    : QObject(parent), m_source(source), m_countdown(new QTimer(this))
{
    m_countdown->setObjectName(QStringLiteral("inactivityCountdown"));
    m_countdown->setInterval(1000);
    connect(m_countdown, &QTimer::timeout, this, [this] {
        // Once idle, the next input starts a new countdown.
        m_countdown->stop();
        Q_EMIT idle();
    });
}

InactivityWatch::~InactivityWatch()
{
    setEnabled(false);
}

void InactivityWatch::setDelaySeconds(int seconds)
{
    m_delaySeconds = seconds;
}

void InactivityWatch::setEnabled(bool on)
{
    m_enabled = on;
    const bool watching = m_source && m_source->isActive();
    if (on) {
        // A refused source leaves the countdown unarmed; switching on again tries it once more.
        if (!watching && m_source && m_source->start())
            connect(m_source, &InputActivitySource::activity, this, &InactivityWatch::restartCountdown,
                    Qt::UniqueConnection);
        restartCountdown();
        return;
    }
    if (!watching)
        return;
    m_countdown->stop();
    disconnect(m_source, &InputActivitySource::activity, this, &InactivityWatch::restartCountdown);
    m_source->stop();
}

void InactivityWatch::restartCountdown()
{
    m_countdown->stop();
    if (!m_enabled || !m_source || !m_source->isActive())
        return;
    m_countdown->setInterval(countdownMs(m_delaySeconds));
    // A timer with no interval would fire at once; the countdown of 0 seconds never ends instead.
    if (m_countdown->interval() > 0)
        m_countdown->start();
}
