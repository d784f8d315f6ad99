/*
 * Starts a private Xvfb on a free display number and runs X programs against it. start() walks the
 * display range and leaves each attempt to startOn(), whose outcome decides between success, the
 * next number and giving up. While m_number is set, display() and environment() lead clients to
 * the server; setMonitors() works through such clients and reads back what they achieved. stop()
 * puts the object back to idle, which is why start() calls it first.
 */
#include "XvfbServer.h"
#include "ProcessWaits.h"
#include "X11Connection.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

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
        // An attempt gets the time left of the whole limit, not a new timeoutMs.
        switch (startOn(number, int(deadline.remainingTime()))) {
        case Outcome::Started:
            return true;
        case Outcome::DisplayTaken:
            // Continues the for loop, not the switch.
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
    // Set before the server is ready because acceptsConnections() takes its address from
    // display(). The failing paths below go through stop(), which sets it back to -1.
    m_number = number;
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray messages;
    while (!deadline.hasExpired()) {
        // Doubles as the pause between tries: returns early when the server gives up.
        if (m_process->waitForFinished(25)) {
            // Has to come before stop(), which destroys the process along with its unread output.
            messages += m_process->readAll();
            stop();
            // Another server took the display between our look and its start: try the next one.
            if (messages.contains("already active") || messages.contains("ould not create lock file") ||
                messages.contains("ailed to establish all listening sockets")) {
                // Two of the patterns lack their first letter, so they match with a capital or
                // without.
                return Outcome::DisplayTaken;
            }
            qWarning("XvfbServer: Xvfb -screen 0 %s failed: %s", qPrintable(m_screen), messages.constData());
            return Outcome::Failed;
        }
        messages += m_process->readAll(); // keep the pipe from filling up
        // The display's lock names the server that owns it: ours, not another one started at the same time.
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
        // The lock holds the process id as padded text, hence trimmed(). An empty file reads as 0,
        // which is not the id of a running child, so the loop simply tries again.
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
    // The connection is only a probe and closes at once. With -noreset the server does not reset
    // when it leaves.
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
    // Toolkits that support both may prefer Wayland and would then open their windows on the
    // desktop instead of on this server.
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

QString XvfbServer::clientOutput(const QString& program, const QStringList& args, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, args);
    if (!finishWithin(process, timeoutMs) || !endedWell(process))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

namespace {

// One line of the list. The defaulted comparison makes name, primary flag and geometry all count
// when setMonitors() checks the result.
struct ListedMonitor
{
    QString name;
    bool primary = false;
    QRect geometry;
    bool operator==(const ListedMonitor&) const = default;
};

// The monitors of `xrandr --listmonitors`, in its order.
QList<ListedMonitor> listedMonitors(const QString& listing)
{
    // For example ` 0: +*Q0 800/200x600/150+0+0  screen` gives the flags `+*`, the name Q0 and the
    // rectangle 800x600 at 0,0. The millimetres are matched but not captured. With the multiline
    // option ^ matches at each line start, and the heading, which does not begin with a number, is
    // passed over.
    static const QRegularExpression line(
        QStringLiteral("^\\s*\\d+: ([+*]*)(\\S+) (\\d+)/\\d+x(\\d+)/\\d+\\+(-?\\d+)\\+(-?\\d+)"),
        QRegularExpression::MultilineOption);
    QList<ListedMonitor> monitors;
    for (auto it = line.globalMatch(listing); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        monitors.append(
            {m.captured(2), m.captured(1).contains(QLatin1Char('*')),
             QRect(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(3).toInt(), m.captured(4).toInt())});
    }
    return monitors;
}

bool isOurs(const ListedMonitor& monitor)
{
    // Q is the first letter of the names setMonitors() gives; monitors with other names are
    // neither deleted nor compared.
    return monitor.name.startsWith(QLatin1Char('Q'));
}

} // namespace

bool XvfbServer::setMonitors(const QList<QRect>& monitors, QString* listing) const
{
    const auto byName = [](const ListedMonitor& a, const ListedMonitor& b) { return a.name < b.name; };
    QList<ListedMonitor> wanted;
    for (int i = 0; i < monitors.size(); ++i)
        wanted.append({QStringLiteral("Q%1").arg(i), i == 0, monitors[i]});
    // Both sides are sorted the same way, so the server's own order does not matter. The order is
    // that of text: Q10 comes before Q2.
    std::sort(wanted.begin(), wanted.end(), byName);
    const auto asWanted = [&](const QString& listed) {
        QList<ListedMonitor> ours = listedMonitors(listed);
        // Without monitors of ours the server still lists the screen's own.
        const bool any = !ours.isEmpty();
        ours.removeIf([](const ListedMonitor& m) { return !isOurs(m); });
        std::sort(ours.begin(), ours.end(), byName);
        // A failed client gives an empty listing. Without the first test it would pass as success
        // when no monitors are wanted, since both lists would be empty.
        return any && ours == wanted;
    };
    const QString xrandr = QStringLiteral("xrandr");
    const QStringList list{QStringLiteral("--listmonitors")};
    QString listed;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // What an earlier call or attempt left is deleted first, so a shorter list does not keep
        // old monitors. The results of the single commands are not looked at: the listing read
        // back below decides.
        for (const ListedMonitor& monitor : listedMonitors(clientOutput(xrandr, list))) {
            if (isOurs(monitor))
                runClient(xrandr, {QStringLiteral("--delmonitor"), monitor.name});
        }
        for (int i = 0; i < monitors.size(); ++i) {
            const QRect& r = monitors[i];
            // Millimetres do not matter here; RandR wants them.
            const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                         .arg(r.width())
                                         .arg(r.width() / 4)
                                         .arg(r.height())
                                         .arg(r.height() / 4)
                                         .arg(r.x())
                                         .arg(r.y());
            // A second monitor of 800x600 at 800,0 becomes `Q1 800/200x600/150+800+0 none`. Only
            // the first gets the asterisk, which makes it primary, and the output `screen`.
            runClient(xrandr,
                      {QStringLiteral("--setmonitor"), (i == 0 ? QStringLiteral("*Q%1") : QStringLiteral("Q%1")).arg(i),
                       geometry, i == 0 ? QStringLiteral("screen") : QStringLiteral("none")});
        }
        listed = clientOutput(xrandr, list);
        if (asWanted(listed))
            break;
        qWarning("XvfbServer: monitors not set as asked, attempt %d:\n%s", attempt + 1, qPrintable(listed));
    }
    if (listing)
        *listing = listed;
    return asWanted(listed);
}
