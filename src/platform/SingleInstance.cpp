#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ClientTimeoutMs = 2000;
constexpr int ConnectTimeoutMs = 1500;
// A record holds one path; anything longer is not ours.
constexpr off_t MaxRecordSize = 4096;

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

// The record's folder: a real folder of ours that nobody else may write in, so that nobody else can put a
// record there or replace ours.
bool isOwnFolder(const QByteArray& path)
{
    struct stat st
    {
    };
    if (lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

// The path a record names, or nothing when the record is missing or not a plain file of ours that only we may
// write (a link is not followed, and a FIFO put in its place does not block the start).
QByteArray readRecord(const QByteArray& path)
{
    const int fd = open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray text;
    struct stat st
    {
    };
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0 &&
        st.st_size <= MaxRecordSize) {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            text = file.read(MaxRecordSize);
    }
    close(fd);
    if (text.endsWith('\n'))
        text.chop(1);
    if (!text.startsWith('/') || text.contains('\0') || text.contains('\n'))
        return {};
    return text;
}

// Replaces the record whole: a new file of ours renamed over the old one (or over a link in its place, which
// is replaced, not followed). Every step is checked; a failure leaves no temporary file behind.
bool writeRecord(const QByteArray& path, const QByteArray& folder)
{
    QByteArray temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        return false;
    const QByteArray text = folder + '\n';
    QFile file;
    bool ok = file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) && file.write(text) == text.size() &&
              file.flush();
    file.close();
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.constData(), path.constData()) == 0;
    if (!ok)
        unlink(temporary.constData());
    return ok;
}

// A host name as part of a file name.
QString fileNamePart(const QString& text)
{
    QString part;
    for (const QChar c : text) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                           c == QLatin1Char('.') || c == QLatin1Char('_');
        part.append(plain ? c : QLatin1Char('_'));
    }
    return part.isEmpty() || part.startsWith(QLatin1Char('.')) ? QStringLiteral("localhost") : part;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : SingleInstance(key, SystemPlaces(), parent)
{}

SingleInstance::SingleInstance(const QString& key, const Places& places, QObject* parent) : QObject(parent)
{
    const QString folder = PrivateRuntimeFolder(places);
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

SingleInstance::Places SingleInstance::PlacesFor(const QProcessEnvironment& environment)
{
    // The same rules as QStandardPaths and QDir::tempPath, applied to the environment given.
    const auto absolute = [&](const QString& name) {
        const QString value = QDir::cleanPath(environment.value(name));
        return value.startsWith(QLatin1Char('/')) ? value : QString();
    };
    Places places;
    places.runtimeFolder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    QString cache = absolute(QStringLiteral("XDG_CACHE_HOME"));
    if (cache.isEmpty())
        cache = QDir::cleanPath(absolute(QStringLiteral("HOME")) + QStringLiteral("/.cache"));
    places.recordFile =
        cache + QStringLiteral("/quorvelle/runtime-folder-") + fileNamePart(QSysInfo::machineHostName());
    places.tempFolder = absolute(QStringLiteral("TMPDIR"));
    if (places.tempFolder.isEmpty())
        places.tempFolder = QStringLiteral("/tmp");
    return places;
}

SingleInstance::Places SingleInstance::SystemPlaces()
{
    return PlacesFor(QProcessEnvironment::systemEnvironment());
}

QString SingleInstance::PrivateRuntimeFolder(const Places& places)
{
    const QByteArray runtime = QFile::encodeName(places.runtimeFolder);
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return places.runtimeFolder;
    if (places.recordFile.isEmpty() || places.tempFolder.isEmpty())
        return {};

    // The record lives in a folder of our own; its parents are made as the cache folder's usually are.
    const QString recordFolder = QFileInfo(places.recordFile).absolutePath();
    const QByteArray recordFolderName = QFile::encodeName(recordFolder);
    QDir().mkpath(QFileInfo(recordFolder).absolutePath());
    if (mkdir(recordFolderName.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!isOwnFolder(recordFolderName))
        return {};

    const QByteArray record = QFile::encodeName(places.recordFile);
    const QByteArray recorded = readRecord(record);
    if (!recorded.isEmpty() && isPrivateFolder(recorded))
        return QFile::decodeName(recorded);

    // No folder yet, or the recorded one is gone (the temporary folder is emptied at boot) or no longer ours:
    // a fresh one with a name nobody can take in advance, recorded for the later starts.
    QByteArray folder =
        QFile::encodeName(places.tempFolder) + "/quorvelle-" + QByteArray::number(uint(geteuid())) + "-XXXXXX";
    if (!mkdtemp(folder.data()))
        return {};
    if (!writeRecord(record, folder)) {
        rmdir(folder.constData());
        return {};
    }
    return QFile::decodeName(folder);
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
