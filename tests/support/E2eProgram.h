#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// The built executable copied into a folder of its own under the names the test chooses, started on the
// test's X server with a home, configuration and runtime folder that are temporary too, and driven with the
// desktop's command-line tools as a user's session would.
class E2eProgram
{
public:
    explicit E2eProgram(const QProcessEnvironment& display);
    ~E2eProgram();

    bool isValid() const { return m_dir.isValid(); }
    // Copies the executable as <folder>/<name>; returns its path.
    QString install(const QString& name);
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString folder() const { return m_dir.path(); }
    // The temporary home the program runs with: "HOME=" and this path mark the program's processes and their children.
    QString homeFolder() const { return m_home.path(); }
    QProcessEnvironment environment() const { return m_env; }
    void setEnv(const QString& name, const QString& value) { m_env.insert(name, value); }
    void unsetEnv(const QString& name) { m_env.remove(name); }
    // From now on the program runs as this user (through setpriv, with no supplementary groups), who is given
    // the home folder and the program's folder with what they hold, and a temporary folder (TMPDIR) of their own
    // in that home. Needs root.
    bool setUser(uint uid, uint gid);
    // Starts <folder>/<name>, or the executable at name when it is an absolute path, with the arguments; the
    // process lives until the test ends it or the object goes.
    QProcess* start(const QString& name, const QStringList& arguments = {});
    // Runs the program as start() does to its end (bounded), the test's event loop running meanwhile, and gives
    // its exit code, -1 when it did not end.
    int runToEnd(const QString& name, int timeoutMs = 15000, const QStringList& arguments = {});
    // What a run to its end printed: standard output and standard error apart.
    struct Output
    {
        int exitCode = -1; // -1 when it did not end normally
        QByteArray out;
        QByteArray err;
    };
    Output runCapturingOutput(const QString& name, const QStringList& arguments, int timeoutMs = 15000);
    // The socket a running copy of <name> listens on: in the runtime folder, or in the folder that the user's
    // cache records when there is none. Empty when neither is there yet.
    QString socketPath(const QString& name) const;
    // True once a running copy of <name> listens for later starts.
    bool isListening(const QString& name) const;

    // A desktop tool's output (xdotool, xprop, xset...), trimmed; empty when it failed.
    QString tool(const QString& program, const QStringList& args, int timeoutMs = 10000) const;
    // The same, raw bytes.
    QByteArray toolOutput(const QString& program, const QStringList& args, int timeoutMs = 10000) const;
    // The root window as `xwd -root` dumps it; a null image when that failed.
    QImage grabRoot() const;
    // The visible top-level windows whose title matches the pattern (a regular expression).
    QStringList visibleWindows(const QString& titlePattern) const;
    // The X windows with a matching title, shown now or not: Qt makes a window's X window when it is first shown,
    // so a hidden-at-start window is listed once it has been shown at least once.
    QStringList windowsEverShown(const QString& titlePattern) const;
    // The main window when it is visible: titled like the tray icon's embedded window, told apart from it by its
    // size. Empty when it is not shown.
    QString mainWindow() const;
    // Asks a window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    bool sendDeleteWindow(const QString& windowId) const;
    // Asks the main window to close until the quit question ("Confirmation") shows: a request sent in the very
    // moment the window maps can go unnoticed on a loaded machine, and a user clicks again. Gives the question's
    // window, empty when it did not show within timeoutMs.
    QString closeUntilQuitQuestion(const QString& windowId, int timeoutMs = 30000) const;
    // Focuses a window and presses keys in it (xdotool's key names, as "Return" or "alt+n").
    void pressKeys(const QString& windowId, const QString& keys) const;

private:
    // Starts the program in the process, as the test's user or the chosen one.
    void launch(QProcess& process, const QString& name, const QStringList& arguments) const;

    QTemporaryDir m_dir;
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    // setpriv's arguments that make the program run as the chosen user; empty to run it as the test.
    QStringList m_runAs;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
