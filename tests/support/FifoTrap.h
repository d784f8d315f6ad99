#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A FIFO at a path, for code that must never open one. Opening a FIFO for reading waits for a writer, so code
// that opens it would hang the test; a watchdog thread keeps trying to open the writing end without blocking,
// which succeeds only while someone waits on the reading end. When it does, the trap notes it and closes the
// writing end at once: the reader sees an empty file and goes on, and WasOpened() lets the test fail instead of
// hanging.
class FifoTrap
{
public:
    enum class Reach
    {
        Direct,      // the FIFO is at path
        ThroughLink, // path is a symbolic link to the FIFO, made beside it as "<path>.pipe"
    };

    explicit FifoTrap(QString path, Reach reach = Reach::Direct);
    ~FifoTrap();
    FifoTrap(const FifoTrap&) = delete;
    FifoTrap& operator=(const FifoTrap&) = delete;

    bool IsMade() const { return m_made; }
    // Where code is pointed: the FIFO, or the link to it.
    const QString& Path() const { return m_path; }
    const QString& FifoPath() const { return m_fifoPath; }
    // True when something opened the FIFO for reading.
    bool WasOpened() const { return m_opened; }

private:
    void Watch();

    QString m_path;
    QString m_fifoPath;
    bool m_made = false;
    std::atomic<bool> m_opened{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_watchdog;
};
