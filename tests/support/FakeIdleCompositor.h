#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <thread>

// A Wayland compositor reduced to what an idle watch needs: a seat and, as asked, the ext-idle-notify-v1 and
// org_kde_kwin_idle globals. It listens on a socket in a temporary folder and runs on a thread of its own, as a
// compositor runs in a process of its own (a client's first round trip waits on it). The test decides when the
// seat goes idle and when input resumes, and reads which idle notifications the clients hold.
class FakeIdleCompositor
{
public:
    struct Globals
    {
        bool seat = true;
        bool extIdleNotify = false;
        bool kdeIdle = false;
    };
    // One idle notification a client asked for.
    struct Notification
    {
        QString protocol; // "ext_idle_notification_v1" or "org_kde_kwin_idle_timeout"
        uint timeoutMs = 0;
    };

    explicit FakeIdleCompositor(Globals globals);
    ~FakeIdleCompositor();
    FakeIdleCompositor(const FakeIdleCompositor&) = delete;
    FakeIdleCompositor& operator=(const FakeIdleCompositor&) = delete;

    // Starts listening; false (with a warning) on failure.
    bool start();
    // Closes every client's connection and the socket.
    void stop();
    // The socket's absolute path, as WAYLAND_DISPLAY takes it.
    QString socketPath() const;

    // Sends "idle" (idled) or "resumed" to every notification; returns once they are on their way.
    void sendIdle();
    void sendResumed();
    QList<Notification> notifications() const;

    // Called on the compositor's thread only.
    struct Server;

private:
    void send(char command);

    Globals m_globals;
    QTemporaryDir m_dir;
    std::unique_ptr<Server> m_server;
    std::thread m_thread;
    int m_commands[2] = {-1, -1};
    int m_done[2] = {-1, -1};
};
