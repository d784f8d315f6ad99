#pragma once

#include "InputActivitySource.h"

#include <QProcessEnvironment>
#include <QString>

#include <memory>

// Picks the input watch for the running session. Never returns null; a session where no watch can start gets a
// source that refuses to. Call after the QGuiApplication exists.
std::unique_ptr<InputActivitySource> CreateInputActivitySource();

// The same for a given environment and Qt platform name:
// - a Wayland session (WAYLAND_DISPLAY set): the compositor's idle notification, else the desktop's idle monitor
//   over D-Bus, whatever platform Qt runs on; an X input watch would see only the windows of Xwayland;
// - an X11 session with Qt on xcb: XInput2 on the X server;
// - otherwise the desktop's idle monitor over D-Bus.
std::unique_ptr<InputActivitySource> CreateInputActivitySource(const QProcessEnvironment& env,
                                                               const QString& platformName);
