/*
 * Runs a headless sway inside a temporary folder and gives tests the environment and tools to work
 * with it. start writes the configuration, launches sway and waits until its sockets and the
 * Xwayland display are there; only then does it fill m_env. The queries and the typing go through
 * runTool, which lays m_env over the system environment and runs the tool as the session's user,
 * so they need a successful start first.
 */
#include "SwaySession.h"
#include "ProcessWaits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <unistd.h>

namespace {

constexpr int Nobody = 65534;

// Walks the tree depth first, a window before its children. sway lists floating windows apart from
// the tiled ones, so both lists are followed.
void collectTitles(const QJsonObject& node, QStringList& titles)
{
    // Windows are the nodes with a process; outputs and workspaces have none.
    if (node.contains(QLatin1String("pid")) && !node.value(QLatin1String("name")).isNull())
        titles.append(node.value(QLatin1String("name")).toString());
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            collectTitles(child.toObject(), titles);
}

} // namespace

SwaySession::SwaySession()
{
    if (::geteuid() == 0)
        m_uid = Nobody;
}

SwaySession::~SwaySession()
{
    // m_sway is null when start was not called or gave up before the launch. The process is
    // stopped here, while its folder still exists.
    if (m_sway)
        stopProcess(*m_sway);
}

bool SwaySession::start()
{
    const QString runtime = m_dir.path();
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString displayFile = m_dir.filePath(QStringLiteral("display"));
    QFile config(m_dir.filePath(QStringLiteral("config")));
    if (!m_dir.isValid() || !config.open(QIODevice::WriteOnly)) {
        qWarning("SwaySession: no folder for the session");
        return false;
    }
    // Xwayland started with the session (not on the first X client), and its display written down.
    config.write("xwayland enable\nexec sh -c 'echo $DISPLAY > " + displayFile.toLocal8Bit() + "'\n");
    config.close();
    // Under root the folder so far belongs to root, and the session's user could not create the
    // sockets and the display file in it.
    if (m_uid >= 0 && ::chown(QFile::encodeName(runtime).constData(), uid_t(m_uid), gid_t(m_uid)) != 0) {
        qWarning("SwaySession: the runtime folder could not be given to the session's user");
        return false;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these, nothing started in the session can reach the desktop or the session bus that
    // the test itself runs under.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), runtime);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Outputs without a screen, a start without input devices and rendering in software: the
    // session needs neither a seat nor a graphics card.
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    m_sway = std::make_unique<QProcess>();
    m_sway->setProcessEnvironment(env);
    m_sway->setStandardOutputFile(m_dir.filePath(QStringLiteral("sway.log")));
    m_sway->setStandardErrorFile(m_dir.filePath(QStringLiteral("sway.log")));
    m_sway->setWorkingDirectory(runtime);
    const QStringList args = {QStringLiteral("sway"), QStringLiteral("-c"), config.fileName()};
    // setpriv replaces itself with sway, so m_sway is sway's own process and stopping it ends the
    // session. What follows "--" is no longer read as setpriv's options.
    if (m_uid >= 0)
        m_sway->start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(m_uid), QStringLiteral("--regid=%1").arg(m_uid),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                          args);
    else
        m_sway->start(args.first(), args.mid(1));

    // The display file is checked by size, since the shell creates it empty before echo writes to
    // it. Sockets are listed only with QDir::System.
    const auto ready = [&] {
        return m_sway->state() == QProcess::Running && QFile::exists(m_dir.filePath(QStringLiteral("wayland-1"))) &&
               QFileInfo(displayFile).size() > 0 &&
               !QDir(runtime).entryList({QStringLiteral("sway-ipc.*")}, QDir::System).isEmpty();
    };
    // Waiting this way keeps the event loop running, which also keeps the process state up to
    // date.
    if (!QTest::qWaitFor(ready, 15000)) {
        QFile log(m_dir.filePath(QStringLiteral("sway.log")));
        log.open(QIODevice::ReadOnly);
        qWarning("SwaySession: sway did not start: %s", log.readAll().right(2000).constData());
        return false;
    }
    QFile display(displayFile);
    display.open(QIODevice::ReadOnly);
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_dir.filePath(QStringLiteral("wayland-1")));
    // Trimmed because echo ends the line: ":0\n" becomes ":0".
    m_env.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(display.readAll().trimmed()));
    m_env.insert(QStringLiteral("SWAYSOCK"),
                 m_dir.filePath(QDir(runtime).entryList({QStringLiteral("sway-ipc.*")}, QDir::System).first()));
    return true;
}

// Gives the tool's standard output. A failed run gives an empty array, and so does a tool that
// prints nothing, so callers that take empty for failure need a tool that prints on success.
QByteArray SwaySession::runTool(const QString& program, const QStringList& args) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : m_env.keys())
        env.insert(name, m_env.value(name));
    tool.setProcessEnvironment(env);
    if (m_uid >= 0)
        tool.start(QStringLiteral("setpriv"),
                   QStringList{QStringLiteral("--reuid=%1").arg(m_uid), QStringLiteral("--regid=%1").arg(m_uid),
                               QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                       args);
    else
        tool.start(program, args);
    if (!finishWithin(tool, 10000) || !endedWell(tool))
        return {};
    return tool.readAllStandardOutput();
}

QStringList SwaySession::windowTitles() const
{
    QStringList titles;
    const QByteArray tree =
        runTool(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    // A failed query parses to an empty object and gives no titles, just as a session without
    // windows does.
    collectTitles(QJsonDocument::fromJson(tree).object(), titles);
    return titles;
}

bool SwaySession::type(const QString& text) const
{
    // The text travels as the shell's $0 and is not parsed as script, so quotes and dollar signs
    // in it arrive as they are. wtype prints nothing, hence the "ok", which appears only when it
    // succeeded.
    return !runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("wtype \"$0\" && echo ok"), text})
                .isEmpty();
}

bool SwaySession::command(const QString& command) const
{
    // Counts on the reply that swaymsg prints for a command.
    return !runTool(QStringLiteral("swaymsg"), {command}).isEmpty();
}
