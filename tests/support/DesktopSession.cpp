/*
 * Runs desktop programs in an environment cut off from the test's own session: a temporary home,
 * separate buses and a mark in the environment. The constructor prepares the variables, startBuses
 * adds the bus addresses, and start, run and enter hand the result to programs. Buses therefore
 * have to be started before the programs that need them. The mark passes to child processes by
 * inheritance, so stop can find those that this class did not start itself.
 */
#include "DesktopSession.h"

#include "E2eProgram.h"
#include "MarkedProcesses.h"
#include "ProcessWaits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace {
const QString MarkName = QStringLiteral("QUORVELLE_DESKTOP_SESSION");
// Variables of the test's own session that would lead the desktop's programs out of this one.
const char* const Foreign[] = {"DBUS_SESSION_BUS_ADDRESS",
                               "DBUS_SYSTEM_BUS_ADDRESS",
                               "SESSION_MANAGER",
                               "XDG_SESSION_ID",
                               "XDG_DATA_HOME",
                               "XDG_CACHE_HOME",
                               "XDG_STATE_HOME",
                               "WAYLAND_DISPLAY",
                               "QT_QPA_PLATFORM",
                               "GSETTINGS_BACKEND",
                               "XAUTHORITY"};
} // namespace

// Takes over the given variables, drops the foreign ones and then sets its own.
DesktopSession::DesktopSession(const QProcessEnvironment& display) : m_env(display)
{
    const QDir home(m_home.path());
    for (const char* folder : {".config", ".cache", ".local/share", "runtime"}) {
        home.mkpath(QString::fromLatin1(folder));
    }
    // The runtime folder must be open to its owner alone; programs following the XDG rules may
    // refuse it otherwise.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Must come before the inserts below: XDG_DATA_HOME and XDG_CACHE_HOME are in this list and
    // are set anew afterwards.
    for (const char* name : Foreign) {
        m_env.remove(QString::fromLatin1(name));
    }
    m_env.insert(QStringLiteral("HOME"), m_home.path());
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    m_env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    m_env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    m_env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")); // no accessibility bus for GTK programs
    // The temporary home's path makes the mark differ from session to session, so parallel tests
    // do not end each other's programs.
    m_env.insert(MarkName, m_home.path());
    // Kept as NAME=value in local bytes, the form in which an entry stands in a process's
    // environment.
    m_mark = (MarkName + u'=' + m_home.path()).toLocal8Bit();
}

DesktopSession::~DesktopSession()
{
    // Runs before the members are destroyed, so the programs are dealt with while their home
    // folder still exists.
    stop();
}

QString DesktopSession::configFolder() const
{
    return m_env.value(QStringLiteral("XDG_CONFIG_HOME"));
}

bool DesktopSession::startBuses(bool systemBus)
{
    // The system bus is tried only if it is wanted and the session bus has started.
    return startBus("DBUS_SESSION_BUS_ADDRESS") && (!systemBus || startBus("DBUS_SYSTEM_BUS_ADDRESS"));
}

bool DesktopSession::startBus(const char* variable)
{
    // A session bus configuration serves for both: the system services we need are started by hand.
    auto bus = std::make_unique<QProcess>();
    bus->setProcessEnvironment(m_env);
    bus->setStandardErrorFile(QProcess::nullDevice());
    // Without forking, the daemon stays our own child and can be waited for. It prints its address
    // as one line, which is read below.
    bus->start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    const QDeadlineTimer deadline(10000);
    // The 10 s cover all waits together. Once they are used up the wait lasts 1 ms, and the loop
    // ends when it brings nothing.
    while (!bus->canReadLine() && bus->waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)))) {
    }
    const QString address = QString::fromLocal8Bit(bus->readLine()).trimmed();
    if (address.isEmpty()) {
        qWarning("DesktopSession: dbus-daemon did not start");
        return false;
    }
    // Only programs started from here on see the address, and a second bus gets the first one's
    // address as well.
    m_env.insert(QString::fromLatin1(variable), address);
    m_processes.push_back(std::move(bus));
    return true;
}

// Copies the variables as they are now, so call it after startBuses and before the program is
// started.
void DesktopSession::enter(E2eProgram& program) const
{
    for (const QString& name : m_env.keys()) {
        program.setEnv(name, m_env.value(name));
    }
}

bool DesktopSession::start(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_env);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    // Tells only that the process was launched, not that the program is ready for use.
    if (!process->waitForStarted(10000)) {
        qWarning("DesktopSession: cannot start %s", qPrintable(program));
        return false;
    }
    m_processes.push_back(std::move(process));
    return true;
}

std::optional<QByteArray> DesktopSession::run(const QString& program, const QStringList& arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // Output counts only from a program that finished in time and ended well; in the other cases
    // the caller gets nothing, which differs from empty output.
    if (!finishWithin(process, timeoutMs) || !endedWell(process)) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

QList<qint64> DesktopSession::processes() const
{
    return MarkedProcesses::find(m_mark);
}

bool DesktopSession::stop()
{
    // Goes by the mark and not by m_processes, so programs that left their parent are ended too.
    // This comes first, so that the waits below find processes that are already ending.
    const bool ended = MarkedProcesses::end(m_mark);
    for (auto& process : m_processes) {
        process->waitForFinished(1000); // reap our own children
    }
    // Leaves the list empty, so the destructor can call this again after an explicit stop.
    m_processes.clear();
    return ended;
}
