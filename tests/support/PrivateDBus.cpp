/*
 * Provides a working session bus run as a child process, and a socket that accepts connections but
 * stays mute.
 */
#include "PrivateDBus.h"
#include "ProcessWaits.h"

#include <QDeadlineTimer>
#include <QFile>

PrivateDBus::~PrivateDBus()
{
    stopProcess(m_daemon);
}

bool PrivateDBus::start(int timeoutMs)
{
    // Without forking, the daemon stays the process that QProcess holds, so the destructor can
    // stop it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(timeoutMs))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    // Output may arrive in pieces, so this waits for a whole line within the time left.
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(int(deadline.remainingTime()));
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
}

SilentBus::SilentBus(const QString& name, bool abstract) : m_name(name), m_abstract(abstract)
{
    if (abstract)
        m_server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    // Connections wait in the queue: the server never reads or writes.
    m_server.setMaxPendingConnections(100);
    m_server.listen(name);
}

QString SilentBus::address() const
{
    // "/" and "*" stay as they are, while "~" must be escaped: /tmp/a~b becomes /tmp/a%7Eb.
    const QByteArray escaped = QFile::encodeName(m_name).toPercentEncoding("/*", "~");
    return (m_abstract ? QStringLiteral("unix:abstract=") : QStringLiteral("unix:path=")) +
           QString::fromLatin1(escaped);
}
