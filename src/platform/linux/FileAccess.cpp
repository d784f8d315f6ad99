#include "platform/FileAccess.h"

#include "platform/LosslessUtf8.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path as the system takes it; empty when it cannot name a file (empty, or holding a zero byte).
QByteArray systemName(const QString& path)
{
    QByteArray name = LosslessUtf8::Encode(path);
    return name.contains('\0') ? QByteArray() : name;
}

bool statRegular(const QByteArray& name, struct stat& status)
{
    return !name.isEmpty() && ::stat(name.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

void closeDescriptor(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// A descriptor open for reading on a regular file, or -1.
int openRegular(const QString& path)
{
    const QByteArray name = systemName(path);
    struct stat status
    {
    };
    // Checked before opening: opening a device can have effects of its own.
    if (!statRegular(name, status))
        return -1;
    // O_NONBLOCK: if the path has become a FIFO since the check, the open returns at once instead of waiting for
    // a writer. O_NOCTTY: a terminal never becomes ours.
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // What was opened is what counts.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        closeDescriptor(fd);
        return -1;
    }
    // Regular files ignore O_NONBLOCK; it is cleared all the same so that the descriptor behaves as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        closeDescriptor(fd);
        return -1;
    }
    return fd;
}

} // namespace

namespace FileAccess {

bool OpenRegular(const QString& path, QFile& file)
{
    if (file.isOpen())
        file.close();
    const int fd = openRegular(path);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        closeDescriptor(fd);
        return false;
    }
    return true;
}

std::FILE* OpenRegularStream(const QString& path)
{
    const int fd = openRegular(path);
    if (fd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr)
        closeDescriptor(fd);
    return stream;
}

bool IsRegularFile(const QString& path)
{
    struct stat status
    {
    };
    return statRegular(systemName(path), status);
}

bool IsMissing(const QString& path)
{
    const QByteArray name = systemName(path);
    struct stat status
    {
    };
    return !name.isEmpty() && ::stat(name.constData(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::optional<Info> Stat(const QString& path)
{
    const QByteArray name = systemName(path);
    struct stat status
    {
    };
    if (name.isEmpty() || ::stat(name.constData(), &status) != 0 ||
        !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)))
        return std::nullopt;
    const qint64 ms = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return Info{qint64(status.st_size), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)};
}

} // namespace FileAccess
