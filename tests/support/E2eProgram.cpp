#include "E2eProgram.h"

#include "XwdImage.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstring>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

E2eProgram::E2eProgram(const QProcessEnvironment& display) : m_env(display)
{
    QFile::setPermissions(m_home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.insert(QStringLiteral("HOME"), m_home.path());
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
    m_env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString());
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
    QFile::remove(target);
    QFile::copy(QStringLiteral(QUORVELLE_EXE_PATH), target);
    QFile::setPermissions(target,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    return target;
}

bool E2eProgram::runAsUser(uint uid, uint gid)
{
    const auto rx = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                    QFile::ReadOther | QFile::ExeOther;
    const QString home = userHome();
    const QStringList folders{home, home + QStringLiteral("/.config"), home + QStringLiteral("/.cache"),
                              home + QStringLiteral("/tmp")};
    bool ok = QFile::setPermissions(m_dir.path(), rx) &&
              QFile::setPermissions(m_home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ExeGroup | QFile::ExeOther);
    for (const QString& folder : folders) {
        ok = ok && QDir().mkpath(folder) && ::chown(QFile::encodeName(folder).constData(), uid, gid) == 0 &&
             ::chmod(QFile::encodeName(folder).constData(), 0700) == 0;
    }
    m_env.insert(QStringLiteral("HOME"), home);
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), folders[1]);
    m_env.insert(QStringLiteral("XDG_CACHE_HOME"), folders[2]);
    m_env.insert(QStringLiteral("TMPDIR"), folders[3]);
    m_uid = uid;
    m_gid = gid;
    m_otherUser = true;
    return ok;
}

QProcess* E2eProgram::start(const QString& name)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_env);
    if (m_otherUser) {
        process->setChildProcessModifier([uid = m_uid, gid = m_gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(127);
        });
    }
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setWorkingDirectory(m_dir.path());
    process->start(m_dir.filePath(name), {});
    process->waitForStarted(5000);
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

int E2eProgram::runToEnd(const QString& name, int timeoutMs)
{
    QProcess* process = start(name);
    // The event loop runs meanwhile: servers of the test's own (a session manager) answer the program.
    if (process->state() != QProcess::NotRunning) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(timeoutMs);
        loop.exec();
    }
    if (process->state() != QProcess::NotRunning)
        return -1;
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

QString E2eProgram::socketPath(const QString& name) const
{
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
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.readAllStandardOutput();
}

QStringList E2eProgram::visibleWindows(const QString& titlePattern) const
{
    return tool(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool E2eProgram::sendDeleteWindow(const QString& windowId) const
{
    const QByteArray display = m_env.value(QStringLiteral("DISPLAY")).toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return false;
    }
    auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(windowId.toULong());
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    xcb_disconnect(connection);
    return true;
}
