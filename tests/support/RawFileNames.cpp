/*
 * Writes, reads and removes files through POSIX calls, so a name's bytes reach the system without
 * passing through QString.
 */
#include "RawFileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace RawFileNames {

bool Write(const QByteArray& name, const QByteArray& bytes)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // One call may take only part of the data; the loop goes on from what is done.
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += written;
    }
    return ::close(fd) == 0 && done == bytes.size();
}

QByteArray Read(const QByteArray& name)
{
    // With O_NONBLOCK, opening a FIFO that has no writer returns at once instead of hanging.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    // Starts empty but not null, so an empty file differs from one that could not be opened.
    QByteArray bytes("");
    char piece[4096];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(piece, got);
    }
    ::close(fd);
    return bytes;
}

void Remove(const QByteArray& name)
{
    ::unlink(name.constData());
}

} // namespace RawFileNames
