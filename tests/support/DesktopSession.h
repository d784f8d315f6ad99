#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

class E2eProgram;

// A desktop of Debian's packages on the test's X server, run as a user's session runs it: a session bus of its
// own (and, when asked, a second bus standing in for the system bus), a home and XDG folders of its own, and
// the desktop's programs. Every process started for the session carries a mark in its environment, and so do
// the services its buses start on demand; stop() ends them all.
class DesktopSession
{
public:
    // display: the environment pointing at the test's X server (XvfbServer::environment()).
    explicit DesktopSession(const QProcessEnvironment& display);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool isValid() const { return m_home.isValid(); }
    // Starts the session bus, and the stand-in system bus with systemBus. False (with a warning) on failure.
    bool startBuses(bool systemBus = false);

    // The environment of the session's programs: display, buses, home and XDG folders, XDG_CURRENT_DESKTOP.
    QProcessEnvironment environment() const { return m_env; }
    void setEnv(const QString& name, const QString& value) { m_env.insert(name, value); }
    // $XDG_CONFIG_HOME of the session.
    QString configFolder() const;
    // Places the program in the session: it gets the session's environment, and keeps its own folder for the
    // executable and its files.
    void enter(E2eProgram& program) const;

    // Starts one of the desktop's programs, left running until stop().
    bool start(const QString& program, const QStringList& arguments = {});
    // Runs a desktop tool to its end; its standard output, or nothing when it failed or did not end in time.
    std::optional<QByteArray> run(const QString& program, const QStringList& arguments, int timeoutMs = 10000) const;

    // The processes of the session still running, the services started on demand included.
    QList<qint64> processes() const;
    // Ends them all; true when none is left.
    bool stop();

private:
    bool startBus(const char* variable);

    QTemporaryDir m_home;
    QByteArray m_mark;
    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
