#include "FullDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Writes bytes to fd until they are all written or the system refuses; the error number of the refusal, or 0.
int writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= size_t(written);
    }
    return 0;
}

} // namespace

FullDisk::FullDisk(qint64 bytes)
{
    if (!m_dir.isValid()) {
        m_skipReason = QStringLiteral("no temporary folder for the small file system");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("quorvelle-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_skipReason = QStringLiteral("a small tmpfs cannot be mounted here (%1): the full-disk case needs root")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

FullDisk::~FullDisk()
{
    // Detached, so that a file the test still holds open cannot keep the mount.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool FullDisk::Put(const QString& name, const QByteArray& bytes) const
{
    const int fd =
        ::open(QFile::encodeName(FilePath(name)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const int error = writeAll(fd, bytes.constData(), size_t(bytes.size()));
    return ::close(fd) == 0 && error == 0;
}

bool FullDisk::Fill() const
{
    const int fd = ::open(QFile::encodeName(FilePath(QStringLiteral(".filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == ENOSPC;
    // Whole pages first, then single bytes for what is left of the last page.
    static const char block[4096] = {};
    int error = 0;
    while (error == 0)
        error = writeAll(fd, block, sizeof block);
    if (error == ENOSPC) {
        error = 0;
        while (error == 0)
            error = writeAll(fd, block, 1);
    }
    ::close(fd);
    return error == ENOSPC;
}
