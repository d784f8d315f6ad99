#pragma once

#include "InputActivitySource.h"

#include <memory>
#include <vector>

// Several ways to watch the input of a session, tried in order: the first that starts is the one used until
// the next stop(), and its reports are this source's. Refuses when none starts.
class FallbackActivitySource : public InputActivitySource
{
    Q_OBJECT

public:
    explicit FallbackActivitySource(std::vector<std::unique_ptr<InputActivitySource>> sources,
                                    QObject* parent = nullptr);
    ~FallbackActivitySource() override;

    bool start() override;
    void stop() override;
    bool isActive() const override { return m_current && m_current->isActive(); }

    const std::vector<std::unique_ptr<InputActivitySource>>& sources() const { return m_sources; }
    // The source in use; null while none is.
    InputActivitySource* current() const { return m_current; }

private:
    std::vector<std::unique_ptr<InputActivitySource>> m_sources;
    InputActivitySource* m_current = nullptr;
};
