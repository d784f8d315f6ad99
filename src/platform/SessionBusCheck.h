#pragma once

#include <QByteArray>

// Whether the session's D-Bus answers, checked before the toolkit starts. A bus that accepts connections and
// never answers would otherwise hold the start for minutes: every blocking call made on it (Qt's accessibility
// bridge makes several while the first window is built, the tray and the desktop services more) waits for
// libdbus's 25-second default.
namespace SessionBusCheck {

// How long the bus may take to answer the first line a client sends. A working bus answers in a millisecond; a
// loaded one at login well within this.
inline constexpr int AnswerTimeoutMs = 3000;
// The address given instead of a silent bus: a transport that no D-Bus library knows, so every connection
// fails at once, without the autolaunch that an unset address would start.
inline constexpr char DisabledAddress[] = "disabled:";

enum class Outcome
{
    Answers,     // the bus answered (or closed the connection): clients do not wait on it
    Silent,      // it accepted the connection and said nothing within the time
    Unreachable, // nothing listens there: a client goes on to the next address of the list
    Unchecked    // a transport this check does not open (tcp, autolaunch...): left as it is
};

// Judges a list of addresses as a D-Bus client reads it ("unix:path=/run/user/1000/bus;..."): the first
// address that accepts a connection is the one a client keeps, and it is asked for its authentication
// mechanisms, which is the first thing every client does.
Outcome CheckAddresses(const QByteArray& addresses, int timeoutMs);

// The address the session bus is reached at: DBUS_SESSION_BUS_ADDRESS, or the runtime folder's "bus" socket
// when that is unset or empty (as libdbus looks); empty when there is none.
QByteArray SessionAddress(const QByteArray& configured, const QByteArray& runtimeFolder);

// Sets DBUS_SESSION_BUS_ADDRESS to DisabledAddress in the process's environment when the session bus is
// silent, so that the toolkit, the program's desktop services and the tools it runs give up on it at once.
// True when it did. Call before the application object exists.
bool DisableSilentBus(int timeoutMs = AnswerTimeoutMs);

} // namespace SessionBusCheck
