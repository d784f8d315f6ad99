#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A small file system of the test's own that can be filled up: a tmpfs mounted on a temporary folder. Mounting
// needs root (CI runs as root); elsewhere IsMounted() is false and SkipReason() says why, for QSKIP. Files the
// test needs are put in first, then Fill() takes every byte left, so that the next write fails with "no space
// left on device" as on a real full disk. Unmounted and removed when destroyed.
class FullDisk
{
public:
    explicit FullDisk(qint64 bytes = 256 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool IsMounted() const { return m_mounted; }
    QString SkipReason() const { return m_skipReason; }
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }

    // Writes a file on the disk; false when it could not be written whole.
    bool Put(const QString& name, const QByteArray& bytes) const;
    // Takes all the space left with a filler file, written without buffering until the system refuses. True when
    // the disk ended up full.
    bool Fill() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_skipReason;
};
