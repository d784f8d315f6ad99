#include "XvfbServer.h"
#include "ProcessWaits.h"
#include "X11Connection.h"

#include <QDeadlineTimer>
#include <QFile>

#include <xcb/xcb.h>

XvfbServer::XvfbServer(const QString& screen) : m_screen(screen)
{}

XvfbServer::~XvfbServer()
{
    stop();
}

bool XvfbServer::start(int timeoutMs)
{
    stop();
    const QDeadlineTimer deadline(timeoutMs);
    for (int number = FirstDisplay; number <= LastDisplay && !deadline.hasExpired(); ++number) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
            QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
            continue; // taken, or left behind by a server that died
        }
        switch (startOn(number, int(deadline.remainingTime()))) {
        case Outcome::Started:
            return true;
        case Outcome::DisplayTaken:
            continue;
        case Outcome::Failed:
            return false;
        }
    }
    return false;
}

XvfbServer::Outcome XvfbServer::startOn(int number, int timeoutMs)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(QStringLiteral("Xvfb"),
                     {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"), m_screen,
                      QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_process->waitForStarted(timeoutMs)) {
        qWarning("XvfbServer: cannot run Xvfb");
        m_process.reset();
        return Outcome::Failed;
    }
    m_number = number;
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray messages;
    while (!deadline.hasExpired()) {
        // Doubles as the pause between tries: returns early when the server gives up.
        if (m_process->waitForFinished(25)) {
            messages += m_process->readAll();
            stop();
            // Another server took the display between our look and its start: try the next one.
            if (messages.contains("already active") || messages.contains("ould not create lock file") ||
                messages.contains("ailed to establish all listening sockets")) {
                return Outcome::DisplayTaken;
            }
            qWarning("XvfbServer: Xvfb -screen 0 %s failed: %s", qPrintable(m_screen), messages.constData());
            return Outcome::Failed;
        }
        messages += m_process->readAll(); // keep the pipe from filling up
        // The display's lock names the server that owns it: ours, not another one started at the same time.
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
        const bool ours =
            lock.open(QIODevice::ReadOnly) && lock.readAll().trimmed().toLongLong() == qint64(m_process->processId());
        if (ours && acceptsConnections()) {
            return Outcome::Started;
        }
    }
    qWarning("XvfbServer: Xvfb did not accept connections in time");
    stop();
    return Outcome::Failed;
}

bool XvfbServer::acceptsConnections() const
{
    return connectToX(display()) != nullptr;
}

void XvfbServer::stop()
{
    if (m_process) {
        stopProcess(*m_process);
        m_process.reset();
    }
    m_number = -1;
}

bool XvfbServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString XvfbServer::display() const
{
    return m_number < 0 ? QString() : QStringLiteral(":%1").arg(m_number);
}

QProcessEnvironment XvfbServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

bool XvfbServer::runClient(const QString& program, const QStringList& args, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, args);
    return finishWithin(process, timeoutMs) && endedWell(process);
}
