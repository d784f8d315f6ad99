#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include <optional>

// What the program makes of the session's D-Bus before the toolkit starts.
//
// Two faults of the session must not reach the program. With no bus address in the environment, libdbus (which
// Qt uses) and GLib look for the user's bus at $XDG_RUNTIME_DIR/bus and then "autolaunch" one through
// `dbus-launch` on the X display; that bus and its launcher outlive the program and even the X server. A session
// without a bus (a window manager started by startx, say) should simply have no D-Bus services for us. And a bus
// that accepts connections and never answers would hold the start for minutes: every blocking call made on it
// (Qt's accessibility bridge makes several while the first window is built, the tray and the desktop services
// more) waits for libdbus's 25-second default.
namespace SessionBus {

// How long the bus may take to answer the first line a client sends. A working bus answers in a millisecond; a
// loaded one at login well within this.
inline constexpr int AnswerTimeoutMs = 3000;
// The address given instead of a missing or silent bus: a transport that no D-Bus library knows, so every
// connection fails at once, and the variable being set keeps libdbus and GLib from autolaunching.
inline constexpr char DisabledAddress[] = "disabled:";

enum class Outcome
{
    Answers,     // the bus answered (or closed the connection): clients do not wait on it
    Silent,      // it accepted the connection and said nothing within the time
    Unreachable, // nothing listens there: a client goes on to the next address of the list
    Unchecked    // a transport this check does not open (tcp, autolaunch...): left as it is
};

// The value DBUS_SESSION_BUS_ADDRESS must take so that connecting to the session bus never starts one: nothing
// when the environment names a bus or the user's bus socket exists, otherwise DisabledAddress.
std::optional<QByteArray> AddressWithoutAutolaunch(const QProcessEnvironment& env);

// Judges a list of addresses as a D-Bus client reads it ("unix:path=/run/user/1000/bus;..."): the first
// address that accepts a connection is the one a client keeps, and it is asked for its authentication
// mechanisms, which is the first thing every client does.
Outcome CheckAddresses(const QByteArray& addresses, int timeoutMs);

// The address the session bus is reached at: DBUS_SESSION_BUS_ADDRESS, or the runtime folder's "bus" socket
// when that is unset or empty (as libdbus looks); empty when there is none.
QByteArray SessionAddress(const QByteArray& configured, const QByteArray& runtimeFolder);

enum class Preparation
{
    BusKept,          // the session's bus is used as it is
    NoBus,            // there is none: D-Bus services are simply absent, none is autolaunched
    SilentBusDisabled // the bus never answered: the program goes on without it
};

// Sets DBUS_SESSION_BUS_ADDRESS in this process's environment, which its children inherit, to DisabledAddress
// when there is no bus or when the bus is silent for timeoutMs. Must run before anything reaches for the bus,
// Qt's accessibility bridge included, which does so while the application object is being built.
Preparation PrepareForStart(int timeoutMs = AnswerTimeoutMs);

} // namespace SessionBus
