/*
 * Makes the FIFO and, if asked, a link to it, then polls it from a thread started only when both
 * steps succeeded. The destructor sets m_stop, wakes the thread and joins it.
 */
#include "FifoTrap.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FifoTrap::FifoTrap(QString path, Reach reach)
    : m_path(std::move(path)), m_fifoPath(reach == Reach::Direct ? m_path : m_path + QStringLiteral(".pipe"))
{
    m_made = ::mkfifo(QFile::encodeName(m_fifoPath).constData(), 0644) == 0 &&
             (reach == Reach::Direct || QFile::link(m_fifoPath, m_path));
    if (m_made)
        m_watchdog = std::thread([this] { Watch(); });
}

FifoTrap::~FifoTrap()
{
    if (!m_watchdog.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_watchdog.join();
}

void FifoTrap::Watch()
{
    const QByteArray name = QFile::encodeName(m_fifoPath);
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // Without a reader this fails at once (ENXIO); with one it succeeds and releases the reader.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            m_opened = true;
            ::close(fd);
        }
        // Waiting releases the mutex, held for the rest of the loop, so the destructor can set
        // m_stop and cut the pause short.
        m_wake.wait_for(lock, std::chrono::milliseconds(20));
    }
}
