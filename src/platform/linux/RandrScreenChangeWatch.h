#pragma once

#include "platform/ScreenChangeWatch.h"

#include <QString>

#include <cstdint>

class QSocketNotifier;
struct xcb_connection_t;

// RandR's screen, CRTC and output change notifications of an X server's root window, on a connection of its
// own watched from the event loop. Several notifications read together make one signal.
class RandrScreenChangeWatch : public ScreenChangeWatch
{
    Q_OBJECT

public:
    // display as in DISPLAY; a server that cannot be reached or lacks RandR leaves the watch inactive.
    explicit RandrScreenChangeWatch(const QString& display, QObject* parent = nullptr);
    ~RandrScreenChangeWatch() override;

    bool isActive() const override { return m_notifier != nullptr; }

private:
    void readEvents();

    xcb_connection_t* m_connection = nullptr;
    std::uint8_t m_firstEvent = 0;
    QSocketNotifier* m_notifier = nullptr;
};
