#pragma once

#include "RootEventSelection.h"
#include "platform/ScreenSaverRequestSource.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>

// Stands in for the system's "start the screen saver" request to the application in front: when the X
// server's screen saver turns on while one of our windows is active, the saver is reset at once (so it does
// not run) and screenSaverRequested() is emitted. When another program is in front the saver is left alone.
// Listens through the MIT-SCREEN-SAVER extension on Qt's own XCB connection.
class X11ScreenSaverWatcher : public ScreenSaverRequestSource, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // The saver states of the extension's notify event.
    enum SaverState
    {
        Off = 0,
        On = 1,
        Cycle = 2,
        Disabled = 3,
    };

    explicit X11ScreenSaverWatcher(QObject* parent = nullptr);
    ~X11ScreenSaverWatcher() override;

    // Selects the notifications on every root window. False without X11 or without the extension.
    bool start() override;
    void stop() override;
    bool isActive() const override { return m_selection.IsActive(); }

    // One notification; true when the saver must be reset and the request emitted. The "off" that follows
    // our own reset is recognised as such and changes nothing.
    bool HandleNotify(int state, bool ourWindowActive);
    bool SaverOn() const { return m_saverOn; }
    bool ResetPending() const { return m_resetPending; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::uint8_t m_firstEvent = 0;
    bool m_saverOn = false;
    bool m_resetPending = false;
    RootEventSelection m_selection;
};
