#include "DoubleActivation.h"

#include <utility>

DoubleActivation::DoubleActivation(std::function<std::int64_t()> nowMs, int intervalMs)
    : m_nowMs(std::move(nowMs)), m_intervalMs(intervalMs)
{}

bool DoubleActivation::activate()
{
    const std::int64_t now = m_nowMs();
    // The same rule as Qt's double click: the second press comes strictly within the interval.
    if (m_first && now - *m_first < m_intervalMs) {
        m_first.reset();
        return true;
    }
    m_first = now;
    return false;
}
