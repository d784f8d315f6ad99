#pragma once

#include <QString>

namespace WindowClass {

// Gives every window of the program the X11 class windowClass while the application's name, which the desktop
// shows for the program elsewhere (a StatusNotifierItem's Id and Title, for one), becomes applicationName.
// Qt takes the class from the application's name once, when it makes its first X11 window: a first window is
// made here, before the name changes. Call once, after the application object exists and before any window.
void Pin(const QString& windowClass, const QString& applicationName);

} // namespace WindowClass
