#include "platform/SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int WatchedSignals[] = {SIGTERM, SIGHUP};

// The handler only writes the signal's number into a socket pair; the event loop reads it on the other end.
// That is all a signal handler may safely do.
int g_signalSocket[2] = {-1, -1};
struct sigaction g_previous[std::size(WatchedSignals)];

void onSignal(int number)
{
    const int savedErrno = errno;
    const char byte = char(number);
    if (::write(g_signalSocket[0], &byte, 1) < 0) {
        // The socket is full: a signal is waiting to be read already, which is enough.
    }
    errno = savedErrno;
}

// The session will not be restored by the session manager: the program starts with the session only through
// its own autostart entry, when the user chose it in the options.
void declineRestart(QSessionManager& manager)
{
    manager.setRestartHint(QSessionManager::RestartNever);
}

} // namespace

SessionEnd::SessionEnd(QGuiApplication* application, QObject* parent) : QObject(parent)
{
    // The session manager (XSMP on X11) asks for the data first, then ends the program with a quit event that
    // the program did not ask for.
    application->installEventFilter(this);
    connect(
        application, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) {
            declineRestart(manager);
            Q_EMIT saveRequested();
        },
        Qt::DirectConnection);
    connect(application, &QGuiApplication::saveStateRequest, this, &declineRestart, Qt::DirectConnection);
}

SessionEnd::~SessionEnd()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < std::size(WatchedSignals); ++i)
        ::sigaction(WatchedSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_signalSocket[0]);
    ::close(g_signalSocket[1]);
    g_signalSocket[0] = g_signalSocket[1] = -1;
}

bool SessionEnd::watchSignals()
{
    if (m_notifier || g_signalSocket[0] >= 0)
        return m_notifier != nullptr;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSocket) != 0)
        return false;
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(WatchedSignals); ++i) {
        if (::sigaction(WatchedSignals[i], &action, &g_previous[i]) != 0) {
            for (std::size_t j = 0; j < i; ++j)
                ::sigaction(WatchedSignals[j], &g_previous[j], nullptr);
            ::close(g_signalSocket[0]);
            ::close(g_signalSocket[1]);
            g_signalSocket[0] = g_signalSocket[1] = -1;
            return false;
        }
    }
    m_notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::readSignals);
    return true;
}

void SessionEnd::quit()
{
    // Qt 6 delivers the quit event at once, within this call, so the mark covers exactly that event.
    m_quitting = true;
    QCoreApplication::quit();
    m_quitting = false;
}

bool SessionEnd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && !m_quitting) {
        end();
        return true; // no window is asked to close: the main window's close would ask the quit question
    }
    return QObject::eventFilter(watched, event);
}

void SessionEnd::readSignals()
{
    char bytes[16];
    while (::read(g_signalSocket[1], bytes, sizeof bytes) > 0) {
    }
    end();
}

void SessionEnd::end()
{
    if (m_ending)
        return;
    m_ending = true;
    Q_EMIT endRequested();
    QCoreApplication::exit(0);
}
