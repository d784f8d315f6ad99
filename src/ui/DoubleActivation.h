#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// Tells a double click from activations that arrive one at a time. A StatusNotifierItem host reports each click
// on the icon as one activation and never a double click: two activations closer than the desktop's double-click
// interval make one, as two presses do for a window.
class DoubleActivation
{
public:
    // nowMs: a monotonic clock in milliseconds. intervalMs: the desktop's double-click interval.
    DoubleActivation(std::function<std::int64_t()> nowMs, int intervalMs);

    // Records an activation; true when it completes a double one. The pair is then used up: a third quick
    // activation starts a new pair.
    bool activate();
    void setInterval(int intervalMs) { m_intervalMs = intervalMs; }

private:
    std::function<std::int64_t()> m_nowMs;
    int m_intervalMs;
    // When the first activation of a possible pair came.
    std::optional<std::int64_t> m_first;
};
