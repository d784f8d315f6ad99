#include "platform/SessionBus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QList>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// The value of a key in one address's "key=value,key=value" part, with its %xx escapes undone.
std::optional<QByteArray> addressValue(const QByteArray& pairs, const QByteArray& key)
{
    for (const QByteArray& pair : pairs.split(',')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0 && pair.left(equals) == key)
            return QByteArray::fromPercentEncoding(pair.mid(equals + 1));
    }
    return std::nullopt;
}

// Connects to a local socket, sends the opening of the authentication (the credentials byte, then AUTH with
// no mechanism, which a server answers with the list of its mechanisms) and waits for any reply.
Outcome probeLocalSocket(const QByteArray& name, bool abstract, int timeoutMs)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const qsizetype offset = abstract ? 1 : 0; // an abstract name starts with a zero byte
    if (name.isEmpty() || name.size() + offset >= qsizetype(sizeof(address.sun_path)))
        return Outcome::Unreachable;
    std::memcpy(address.sun_path + offset, name.constData(), size_t(name.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(offset + name.size()) + (abstract ? 0 : 1));

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Outcome::Unchecked;
    Outcome outcome = Outcome::Silent;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        // EAGAIN: the server's queue of unaccepted connections is full, it is not taking any.
        if (errno != EAGAIN && errno != EINPROGRESS)
            outcome = Outcome::Unreachable;
    } else {
        static const char opening[] = "\0AUTH\r\n";
        if (send(fd, opening, sizeof(opening) - 1, MSG_NOSIGNAL) != qsizetype(sizeof(opening) - 1)) {
            outcome = Outcome::Answers; // the server already closed the connection: a client fails at once
        } else {
            const QDeadlineTimer deadline(timeoutMs);
            pollfd entry{fd, POLLIN, 0};
            for (;;) {
                const int ready = poll(&entry, 1, int(deadline.remainingTime()));
                if (ready > 0) {
                    outcome = Outcome::Answers; // a reply, or the end of the connection
                    break;
                }
                if (ready == 0 || errno != EINTR || deadline.hasExpired())
                    break;
            }
        }
    }
    close(fd);
    return outcome;
}

} // namespace

std::optional<QByteArray> AddressWithoutAutolaunch(const QProcessEnvironment& env)
{
    if (!env.value(QString::fromLatin1(AddressVariable)).isEmpty() || userBusExists(env)) {
        return std::nullopt;
    }
    // A transport that neither libdbus nor GLib knows: connecting fails with an error, and neither goes on to
    // autolaunch since the variable is set.
    return QByteArray(DisabledAddress);
}

Outcome CheckAddresses(const QByteArray& addresses, int timeoutMs)
{
    for (const QByteArray& entry : addresses.split(';')) {
        if (entry.isEmpty())
            continue;
        const qsizetype colon = entry.indexOf(':');
        if (colon <= 0 || entry.left(colon) != "unix")
            return Outcome::Unchecked;
        const QByteArray pairs = entry.mid(colon + 1);
        const std::optional<QByteArray> path = addressValue(pairs, "path");
        const std::optional<QByteArray> abstract = addressValue(pairs, "abstract");
        Outcome outcome = Outcome::Unchecked;
        if (path)
            outcome = probeLocalSocket(*path, false, timeoutMs);
        else if (abstract)
            outcome = probeLocalSocket(*abstract, true, timeoutMs);
        if (outcome != Outcome::Unreachable)
            return outcome;
    }
    return Outcome::Unreachable;
}

QByteArray SessionAddress(const QByteArray& configured, const QByteArray& runtimeFolder)
{
    if (!configured.isEmpty())
        return configured;
    if (runtimeFolder.isEmpty())
        return {};
    // Escaped as addresses are: only the bytes D-Bus lets through unescaped stay as they are.
    return "unix:path=" + (runtimeFolder + "/bus").toPercentEncoding("/*", "~");
}

Preparation PrepareForStart(int timeoutMs)
{
    if (const std::optional<QByteArray> address = AddressWithoutAutolaunch(QProcessEnvironment::systemEnvironment())) {
        qputenv(AddressVariable, *address);
        return Preparation::NoBus;
    }
    const QByteArray address = SessionAddress(qgetenv(AddressVariable), qgetenv("XDG_RUNTIME_DIR"));
    if (address.isEmpty() || CheckAddresses(address, timeoutMs) != Outcome::Silent)
        return Preparation::BusKept;
    qputenv(AddressVariable, QByteArray(DisabledAddress));
    return Preparation::SilentBusDisabled;
}

} // namespace SessionBus
