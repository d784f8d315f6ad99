#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include <optional>

// Keeps the D-Bus libraries from starting a session bus of their own.
//
// With no bus address in the environment, libdbus (which Qt uses) and GLib look for the user's bus at
// $XDG_RUNTIME_DIR/bus and then "autolaunch" one through `dbus-launch` on the X display. That bus and its
// launcher outlive the program and even the X server. A session without a bus (a window manager started by
// startx, say) should simply have no D-Bus services for us.
namespace SessionBus {

// The value DBUS_SESSION_BUS_ADDRESS must take so that connecting to the session bus never starts one: nothing
// when the environment names a bus or the user's bus socket exists, otherwise an address that every D-Bus
// library refuses at once.
std::optional<QByteArray> AddressWithoutAutolaunch(const QProcessEnvironment& env);

// Applies it to this process, whose children inherit it. Must run before anything reaches for the bus, Qt's
// accessibility bridge included, which does so while the application object is being built.
void PreventAutolaunch();

} // namespace SessionBus
