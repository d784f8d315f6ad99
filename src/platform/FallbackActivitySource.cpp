/*
 * Forwards the activity of one source out of an ordered list, owning them all and keeping a plain
 * pointer to the one in use. The signal connection lives exactly as long as that pointer is set,
 * so start() and stop() can alternate without doubling reports.
 */
#include "FallbackActivitySource.h"

FallbackActivitySource::FallbackActivitySource(std::vector<std::unique_ptr<InputActivitySource>> sources,
                                               QObject* parent)
    : InputActivitySource(parent), m_sources(std::move(sources))
{}

FallbackActivitySource::~FallbackActivitySource()
{
    stop();
}

bool FallbackActivitySource::start()
{
    if (isActive())
        return true;
    // A source that stopped by itself (its service went away) is let go before the search starts again.
    stop();
    for (const auto& source : m_sources) {
        if (source->start()) {
            m_current = source.get();
            connect(m_current, &InputActivitySource::activity, this, &InputActivitySource::activity);
            return true;
        }
    }
    return false;
}

void FallbackActivitySource::stop()
{
    if (!m_current)
        return;
    // Disconnected first, so nothing emitted while the source stops is passed on.
    disconnect(m_current, &InputActivitySource::activity, this, &InputActivitySource::activity);
    m_current->stop();
    m_current = nullptr;
}
