#pragma once

#include "platform/MonitorLayout.h"

#include <QString>

// The monitors of an X server through RandR, on a connection of its own opened for each question: the
// monitors RandR 1.5 lists, else the active CRTCs (with the primary output's CRTC as primary), else the
// whole root window.
class RandrMonitorLayoutSource : public MonitorLayoutSource
{
public:
    // display as in DISPLAY; an empty name or a server that cannot be reached gives an invalid layout.
    explicit RandrMonitorLayoutSource(const QString& display);
    MonitorLayout Current() override;

private:
    QString m_display;
};
