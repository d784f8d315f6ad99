#pragma once

#include "RawInputClassifier.h"
#include "RootEventSelection.h"
#include "platform/InputActivitySource.h"

#include <QAbstractNativeEventFilter>

// Watches the whole X display through XInput2 raw events selected on the root windows, on Qt's own XCB
// connection so that the events reach the user-interface thread through Qt's event loop. Raw events reach us
// whichever window has the focus and whatever grabs are active; the selection is made for all master devices
// on the root only, so Qt's own selections on its windows and on the root stay as they are.
class XInputActivitySource : public InputActivitySource, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit XInputActivitySource(QObject* parent = nullptr);
    ~XInputActivitySource() override;

    bool start() override;
    void stop() override;
    bool isActive() const override { return m_selection.IsActive(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void readKeymap();

    std::uint8_t m_xinputOpcode = 0;
    RawInputClassifier m_classifier;
    RootEventSelection m_selection;
};
