#include "SessionBus.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace SessionBus {

namespace {
const char AddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";

// The user's bus where libdbus looks for it: a socket of ours at $XDG_RUNTIME_DIR/bus.
bool userBusExists(const QProcessEnvironment& env)
{
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty()) {
        return false;
    }
    struct stat status = {};
    const QByteArray socket = QFile::encodeName(runtime + QStringLiteral("/bus"));
    return ::stat(socket.constData(), &status) == 0 && S_ISSOCK(status.st_mode) && status.st_uid == ::getuid();
}
} // namespace

std::optional<QByteArray> AddressWithoutAutolaunch(const QProcessEnvironment& env)
{
    if (!env.value(QString::fromLatin1(AddressVariable)).isEmpty() || userBusExists(env)) {
        return std::nullopt;
    }
    // A transport that neither libdbus nor GLib knows: connecting fails with an error, and neither goes on to
    // autolaunch since the variable is set.
    return QByteArrayLiteral("disabled:");
}

void PreventAutolaunch()
{
    if (const std::optional<QByteArray> address = AddressWithoutAutolaunch(QProcessEnvironment::systemEnvironment())) {
        qputenv(AddressVariable, *address);
    }
}

} // namespace SessionBus
