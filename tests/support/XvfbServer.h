#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <memory>

// An Xvfb server of the test's own on the first free display from :90 upward, without TCP and without the
// reset that Xvfb does when its last client leaves (so what one client leaves on the server stays for the
// next). Stopped by stop() or on destruction.
class XvfbServer
{
public:
    // screen as Xvfb takes it: width x height x depth, for example "320x200x24".
    explicit XvfbServer(const QString& screen = QStringLiteral("320x200x24"));
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server and waits until it accepts connections. False (with a warning giving Xvfb's own
    // message) when Xvfb is missing, refuses the screen, or no display could be started within timeoutMs.
    bool start(int timeoutMs = 15000);
    void stop();
    bool isRunning() const;

    // ":90" and so on; empty while not running.
    QString display() const;
    // This process's environment with DISPLAY pointing at the server and no Wayland display, for programs
    // the test starts.
    QProcessEnvironment environment() const;
    // Runs an X client (xrandr, xsetroot...) on the server and waits for it: true when it ends normally with
    // status 0 within timeoutMs.
    bool runClient(const QString& program, const QStringList& args, int timeoutMs = 10000) const;
    // The same, giving what the client wrote to its standard output (empty when it failed or did not end in time).
    QString clientOutput(const QString& program, const QStringList& args, int timeoutMs = 10000) const;

    // Replaces the server's RandR monitors with these (as `xrandr --setmonitor` makes them, named Q0, Q1 and so
    // on), the first primary and holding the screen's output; none leaves the screen's own. True when the server
    // then lists exactly them: a step that did not take is tried again, twice at most. *listing, when given,
    // receives the server's last list (`xrandr --listmonitors`), for a failure's message.
    bool setMonitors(const QList<QRect>& monitors, QString* listing = nullptr) const;

    static constexpr int FirstDisplay = 90;
    static constexpr int LastDisplay = 199;

private:
    enum class Outcome
    {
        Started,
        DisplayTaken,
        Failed
    };
    Outcome startOn(int number, int timeoutMs);
    bool acceptsConnections() const;

    QString m_screen;
    std::unique_ptr<QProcess> m_process;
    int m_number = -1;
};
