/*
 * Serves idle notification requests over a real Wayland socket and sends the idle and resumed
 * events only when the test says so. start() builds the display, then hands it to a thread that
 * runs its loop. From there the test reaches it by single bytes on the m_commands pipe:
 * Server::command() reads one, sends the events and echoes the byte on m_done, which send() waits
 * for. Both threads share the list of held notifications under Server::lock. stop() sends q, joins
 * the thread and only then takes everything apart.
 */
#include "FakeIdleCompositor.h"

#include "ext-idle-notify-v1-server-protocol.h"
#include "kde-idle-server-protocol.h"

#include <QFile>

#include <wayland-server.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

struct FakeIdleCompositor::Server
{
    struct Held
    {
        wl_resource* resource;
        bool ext;
        uint timeoutMs;
    };

    wl_display* display = nullptr;
    // The test's command pipe on the compositor's loop: removed by hand, the loop does not free it.
    wl_event_source* commands = nullptr;
    int done = -1;
    // Touched on the compositor's thread; read by the test under the lock.
    mutable std::mutex lock;
    std::vector<Held> held;

    static Server* of(wl_resource* resource) { return static_cast<Server*>(wl_resource_get_user_data(resource)); }

    void hold(wl_resource* resource, bool ext, uint timeoutMs)
    {
        const std::lock_guard<std::mutex> guard(lock);
        held.push_back({resource, ext, timeoutMs});
    }
    // libwayland calls this whenever the resource goes, by the client's request or with its
    // connection, so held never keeps a pointer to a freed resource.
    static void release(wl_resource* resource)
    {
        Server* server = of(resource);
        const std::lock_guard<std::mutex> guard(server->lock);
        std::erase_if(server->held, [resource](const Held& h) { return h.resource == resource; });
    }
    // libwayland does not free a resource on a destructor request; the handler has to.
    static void destroyResource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

    // ext-idle-notify-v1
    static constexpr struct ext_idle_notification_v1_interface ExtNotification
    {
        destroyResource
    };
    static void getIdleNotification(wl_client* client, wl_resource* notifier, uint32_t id, uint32_t timeout,
                                    wl_resource*)
    {
        wl_resource* resource =
            wl_resource_create(client, &ext_idle_notification_v1_interface, wl_resource_get_version(notifier), id);
        wl_resource_set_implementation(resource, &ExtNotification, of(notifier), release);
        // The timeout is recorded for notifications() and starts no timer.
        of(notifier)->hold(resource, true, timeout);
    }
    static constexpr struct ext_idle_notifier_v1_interface ExtNotifier
    {
        // The entries are called by position, so they must follow the order of the requests in the
        // protocol.
        destroyResource, getIdleNotification
    };

    // org_kde_kwin_idle
    static void simulateUserActivity(wl_client*, wl_resource*) {}
    static constexpr struct org_kde_kwin_idle_timeout_interface KdeTimeout
    {
        destroyResource, simulateUserActivity
    };
    // Here the seat comes before the timeout, the reverse of the ext request.
    static void getIdleTimeout(wl_client* client, wl_resource* idle, uint32_t id, wl_resource*, uint32_t timeout)
    {
        wl_resource* resource =
            wl_resource_create(client, &org_kde_kwin_idle_timeout_interface, wl_resource_get_version(idle), id);
        wl_resource_set_implementation(resource, &KdeTimeout, of(idle), release);
        of(idle)->hold(resource, false, timeout);
    }
    static constexpr struct org_kde_kwin_idle_interface KdeIdle
    {
        getIdleTimeout
    };

    static void bindSeat(wl_client* client, void* data, uint32_t, uint32_t id)
    {
        // The seat only names the user's input in the requests above; it takes no request of its own here.
        wl_resource* resource = wl_resource_create(client, &wl_seat_interface, 1, id);
        wl_resource_set_user_data(resource, data);
    }
    static void bindExt(wl_client* client, void* data, uint32_t, uint32_t id)
    {
        wl_resource* resource = wl_resource_create(client, &ext_idle_notifier_v1_interface, 1, id);
        wl_resource_set_implementation(resource, &ExtNotifier, data, nullptr);
    }
    static void bindKde(wl_client* client, void* data, uint32_t, uint32_t id)
    {
        wl_resource* resource = wl_resource_create(client, &org_kde_kwin_idle_interface, 1, id);
        wl_resource_set_implementation(resource, &KdeIdle, data, nullptr);
    }

    static int command(int fd, uint32_t, void* data)
    {
        auto* server = static_cast<Server*>(data);
        char c = 0;
        // A closed or failing pipe ends the loop just as q does. No byte is echoed, since stop()
        // waits by joining the thread.
        if (read(fd, &c, 1) != 1 || c == 'q') {
            wl_display_terminate(server->display);
            return 0;
        }
        {
            const std::lock_guard<std::mutex> guard(server->lock);
            for (const Held& h : server->held) {
                if (h.ext && c == 'i')
                    ext_idle_notification_v1_send_idled(h.resource);
                else if (h.ext)
                    ext_idle_notification_v1_send_resumed(h.resource);
                else if (c == 'i')
                    org_kde_kwin_idle_timeout_send_idle(h.resource);
                else
                    org_kde_kwin_idle_timeout_send_resumed(h.resource);
            }
        }
        // The lock is released first: flushing destroys a client whose connection broke, which
        // runs release(), and that takes the same non-recursive mutex.
        wl_display_flush_clients(server->display);
        // The test waits for this byte: the events are on their way.
        [[maybe_unused]] const ssize_t written = write(server->done, &c, 1);
        return 0;
    }
};

FakeIdleCompositor::FakeIdleCompositor(Globals globals) : m_globals(globals)
{}

FakeIdleCompositor::~FakeIdleCompositor()
{
    stop();
}

QString FakeIdleCompositor::socketPath() const
{
    return m_dir.filePath(QStringLiteral("wayland-test"));
}

bool FakeIdleCompositor::start()
{
    if (m_server)
        return true;
    const QByteArray path = socketPath().toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating zero: with Linux's 108 bytes of sun_path, 107 is the
    // longest that passes. The zero itself comes from the initialised address.
    if (!m_dir.isValid() || size_t(path.size()) >= sizeof(address.sun_path)) {
        qWarning("FakeIdleCompositor: no folder for the socket");
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Listening begins before the thread exists, so a client may connect as soon as start()
    // returns; it waits in the backlog until the loop accepts it.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, 16) != 0 || pipe2(m_commands, O_CLOEXEC) != 0 || pipe2(m_done, O_CLOEXEC) != 0) {
        qWarning("FakeIdleCompositor: the socket could not be set up");
        if (listener >= 0)
            close(listener);
        return false;
    }
    m_server = std::make_unique<Server>();
    m_server->done = m_done[1];
    m_server->display = wl_display_create();
    // The display owns the listening descriptor from here and closes it when destroyed, so stop()
    // does not.
    wl_display_add_socket_fd(m_server->display, listener);
    if (m_globals.seat)
        wl_global_create(m_server->display, &wl_seat_interface, 1, m_server.get(), Server::bindSeat);
    if (m_globals.extIdleNotify)
        wl_global_create(m_server->display, &ext_idle_notifier_v1_interface, 1, m_server.get(), Server::bindExt);
    if (m_globals.kdeIdle)
        wl_global_create(m_server->display, &org_kde_kwin_idle_interface, 1, m_server.get(), Server::bindKde);
    m_server->commands = wl_event_loop_add_fd(wl_display_get_event_loop(m_server->display), m_commands[0],
                                              WL_EVENT_READABLE, Server::command, m_server.get());
    // From here until the join the display belongs to the thread. libwayland's server objects are
    // not thread-safe, which is why commands travel through a pipe.
    m_thread = std::thread([display = m_server->display] { wl_display_run(display); });
    return true;
}

void FakeIdleCompositor::stop()
{
    if (!m_server)
        return;
    const char quit = 'q';
    if (write(m_commands[1], &quit, 1) != 1)
        qWarning("FakeIdleCompositor: could not stop the compositor's thread");
    m_thread.join();
    wl_event_source_remove(m_server->commands);
    // Each destroyed notification runs release(), which locks and edits the Server, so the clients
    // must go while m_server is still alive.
    wl_display_destroy_clients(m_server->display);
    wl_display_destroy(m_server->display);
    m_server.reset();
    for (int* fds : {m_commands, m_done}) {
        close(fds[0]);
        close(fds[1]);
        fds[0] = fds[1] = -1;
    }
    // The socket file was made by bind() in start(), and libwayland does not remove the file of a
    // socket it was handed as a descriptor.
    QFile::remove(socketPath());
}

void FakeIdleCompositor::sendIdle()
{
    send('i');
}

void FakeIdleCompositor::sendResumed()
{
    send('r');
}

void FakeIdleCompositor::send(char command)
{
    if (!m_server || write(m_commands[1], &command, 1) != 1)
        return;
    // poll() bounds the wait at five seconds, so a stuck compositor gives a warning instead of a
    // hung test.
    pollfd ready{m_done[0], POLLIN, 0};
    char ack = 0;
    if (poll(&ready, 1, 5000) != 1 || read(m_done[0], &ack, 1) != 1)
        qWarning("FakeIdleCompositor: the compositor did not answer");
}

QList<FakeIdleCompositor::Notification> FakeIdleCompositor::notifications() const
{
    QList<Notification> list;
    if (!m_server)
        return list;
    // The lock covers the list but not m_server itself, so start(), stop() and this method belong
    // on one thread.
    const std::lock_guard<std::mutex> guard(m_server->lock);
    for (const Server::Held& h : m_server->held)
        list.append({h.ext ? QStringLiteral("ext_idle_notification_v1") : QStringLiteral("org_kde_kwin_idle_timeout"),
                     h.timeoutMs});
    return list;
}
