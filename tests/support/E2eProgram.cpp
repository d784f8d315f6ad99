/*
 * Runs copies of one built executable in private folders and watches them from outside through X
 * tools, a raw X message and the file system. The constructor builds one environment, m_env, which
 * launch() gives the program and toolOutput() gives the tools, so both reach the same display; the
 * socket lookup reads it too. A test installs a copy, adjusts the environment or user, and only
 * then starts it, since a running process keeps what it was given. Window queries return xdotool's
 * ids as text, which the close and key methods take back.
 */
#include "E2eProgram.h"
#include "ProcessWaits.h"
#include "X11Connection.h"

#include "XwdImage.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

E2eProgram::E2eProgram(const QProcessEnvironment& display) : m_env(display)
{
    QFile::setPermissions(m_home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
    // The XDG base directory specification wants the runtime folder open to its owner alone, and
    // mkpath() leaves the mode to the umask, so it is set afterwards.
    QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.insert(QStringLiteral("HOME"), m_home.path());
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
    m_env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString());
    // Left in place, these inherited variables could send the program to another Qt platform, a
    // Wayland compositor or the session bus of whoever runs the test.
    m_env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
}

E2eProgram::~E2eProgram()
{
    for (auto& process : m_processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

QString E2eProgram::install(const QString& name)
{
    const QString target = m_dir.filePath(name);
    // QFile::copy() refuses to overwrite, so installing the same name twice needs the old file
    // gone first.
    QFile::remove(target);
    QFile::copy(QStringLiteral(QUORVELLE_EXE_PATH), target);
    // The bits for others matter after setUser(): a copy installed then still belongs to the
    // test's own user, and the chosen user needs them to run it.
    QFile::setPermissions(target,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    return target;
}

bool E2eProgram::setUser(uint uid, uint gid)
{
    // A temporary folder of the user's own, as a session gives.
    const QString temporary = m_home.filePath(QStringLiteral("tmp"));
    if (!QDir().mkpath(temporary))
        return false;
    m_env.insert(QStringLiteral("TMPDIR"), temporary);
    const QString owner = QStringLiteral("%1:%2").arg(uid).arg(gid);
    QProcess chown;
    chown.start(QStringLiteral("chown"), {QStringLiteral("-R"), owner, m_home.path(), m_dir.path()});
    // m_runAs is filled only once the folders have changed hands, so after a failure the program
    // still starts as the test's user.
    if (!finishWithin(chown, 30000) || !endedWell(chown))
        return false;
    m_runAs = {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
               QStringLiteral("--clear-groups"), QStringLiteral("--")};
    return true;
}

void E2eProgram::launch(QProcess& process, const QString& name, const QStringList& arguments) const
{
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(m_dir.path());
    const QString program = QDir::isAbsolutePath(name) ? name : m_dir.filePath(name);
    if (m_runAs.isEmpty())
        process.start(program, arguments);
    else
        process.start(QStringLiteral("setpriv"), m_runAs + QStringList{program} + arguments);
}

QProcess* E2eProgram::start(const QString& name, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launch(*process, name, arguments);
    process->waitForStarted(5000);
    // The vector holds pointers, so its growth leaves the QProcess objects in place and a returned
    // pointer stays good for the life of this object.
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

int E2eProgram::runToEnd(const QString& name, int timeoutMs, const QStringList& arguments)
{
    QProcess* process = start(name, arguments);
    // The event loop runs meanwhile: servers of the test's own (a session manager) answer the program.
    if (process->state() != QProcess::NotRunning) {
        // A process that failed to start emits no finished(), and the loop would sit out the whole
        // timeout; hence the state check around it.
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(timeoutMs);
        loop.exec();
    }
    // Still running means the timer ended the loop. The process is left alone until the destructor
    // kills it.
    if (process->state() != QProcess::NotRunning)
        return -1;
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

E2eProgram::Output E2eProgram::runCapturingOutput(const QString& name, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    launch(process, name, arguments);
    Output output;
    if (!finishWithin(process, timeoutMs))
        return output;
    if (process.exitStatus() == QProcess::NormalExit)
        output.exitCode = process.exitCode();
    output.out = process.readAllStandardOutput();
    output.err = process.readAllStandardError();
    return output;
}

QString E2eProgram::socketPath(const QString& name) const
{
    // The places are worked out from the program's environment, not the test's, so a runtime
    // folder changed with setEnv() is followed here too.
    const SingleInstance::Places places = SingleInstance::PlacesFor(m_env);
    QString folder = places.runtimeFolder;
    if (folder.isEmpty()) {
        QFile record(places.recordFile);
        if (record.open(QIODevice::ReadOnly))
            folder = QFile::decodeName(record.readAll().trimmed());
    }
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + SingleInstance::SocketName(Paths::BaseName(name) + QLatin1Char('!'));
}

bool E2eProgram::isListening(const QString& name) const
{
    const QString path = socketPath(name);
    return !path.isEmpty() && QFile::exists(path);
}

QString E2eProgram::tool(const QString& program, const QStringList& args, int timeoutMs) const
{
    return QString::fromLocal8Bit(toolOutput(program, args, timeoutMs)).trimmed();
}

QImage E2eProgram::grabRoot() const
{
    return XwdImage::Decode(toolOutput(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")}));
}

QByteArray E2eProgram::toolOutput(const QString& program, const QStringList& args, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.start(program, args);
    if (!finishWithin(process, timeoutMs))
        return {};
    return process.readAllStandardOutput();
}

QStringList E2eProgram::windowsEverShown(const QString& titlePattern) const
{
    return tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), titlePattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList E2eProgram::visibleWindows(const QString& titlePattern) const
{
    // Splitting empty output would give one empty entry, a list of size 1. Skipping empty parts
    // makes "no match" a size of 0, which closeUntilQuitQuestion() relies on.
    return tool(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString E2eProgram::mainWindow() const
{
    for (const QString& id : visibleWindows(QStringLiteral("^Quorvelle$"))) {
        if (!tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id})
                 .contains(QStringLiteral("Geometry: 22x22")))
            return id;
    }
    return {};
}

bool E2eProgram::sendDeleteWindow(const QString& windowId) const
{
    const Xcb::Connection held = connectToX(m_env.value(QStringLiteral("DISPLAY")));
    if (!held)
        return false;
    xcb_connection_t* connection = held.get();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(windowId.toULong());
    event.type = internAtom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = internAtom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the X server delivers the event to the client that created the
    // window, the one that has to act on WM_DELETE_WINDOW. True from this method means sent, not
    // closed.
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    return true;
}

QString E2eProgram::closeUntilQuitQuestion(const QString& windowId, int timeoutMs) const
{
    const QString question = QStringLiteral("^Confirmation$");
    // Whether it showed is read from the windows below.
    (void)QTest::qWaitFor(
        [&] {
            // Each round asks again and gives the question two seconds to show, so the default
            // 30000 ms allows about 15 requests. The last round may run past the limit.
            sendDeleteWindow(windowId);
            return QTest::qWaitFor([&] { return visibleWindows(question).size() == 1; }, 2000);
        },
        timeoutMs);
    const QStringList shown = visibleWindows(question);
    return shown.size() == 1 ? shown.first() : QString();
}

void E2eProgram::pressKeys(const QString& windowId, const QString& keys) const
{
    // The key command goes to whichever window has the focus, so --sync waits until the focus has
    // moved before the second tool run.
    tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId});
    tool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}
