#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ClientTimeoutMs = 2000;
constexpr int ConnectTimeoutMs = 1500;

// A folder is private when it is a real folder (no link), owned by us and closed to everybody else.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st
    {
    };
    if (lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent)
{
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty())
        return;
    m_socketPath = folder + QLatin1Char('/') + SocketName(key);
}

QString SingleInstance::SocketName(const QString& key)
{
    // The key may hold any character and be long; a digest keeps the socket name short and plain.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("quorvelle-") + QString::fromLatin1(digest);
}

SingleInstance::~SingleInstance() = default;

QByteArray SingleInstance::RestoreRequest()
{
    return QByteArrayLiteral("QUORVELLE RESTORE 1\n");
}

QString SingleInstance::PrivateRuntimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return QString::fromLocal8Bit(runtime);
    // Without a session's runtime folder, a folder of our own in /tmp, refused if someone else made it.
    const QByteArray fallback = QByteArray("/tmp/quorvelle-") + QByteArray::number(uint(geteuid()));
    if (mkdir(fallback.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(fallback) ? QString::fromLocal8Bit(fallback) : QString();
}

bool SingleInstance::ForwardToRunningCopy()
{
    if (m_socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    socket.write(RestoreRequest());
    const bool sent = socket.waitForBytesWritten(ConnectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(ConnectTimeoutMs);
    return sent;
}

bool SingleInstance::Listen()
{
    if (m_socketPath.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // Nobody answered a moment ago, so the socket is a leftover of a copy that did not end cleanly.
        QLocalServer::removeServer(m_socketPath);
        if (!m_server->listen(m_socketPath)) {
            delete m_server;
            m_server = nullptr;
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        // Each client gets a bounded time and a bounded number of bytes; only the exact request counts.
        // The buffer lives as long as the connection to the socket that owns it.
        auto buffer = std::make_shared<QByteArray>();
        QTimer::singleShot(ClientTimeoutMs, client, [client] { client->abort(); });
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, client, [this, client, buffer] {
            const QByteArray request = RestoreRequest();
            buffer->append(client->read(request.size() + 1 - buffer->size()));
            if (buffer->size() < request.size())
                return;
            const bool valid = *buffer == request;
            client->abort();
            if (valid)
                Q_EMIT restoreRequested();
        });
    }
}
