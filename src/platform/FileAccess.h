#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include <cstdio>
#include <optional>

// Every file this program reads is opened here, and every path it looks at goes through here.
//
// A path in the picture list or the settings may name anything: a FIFO (opening it waits for a writer and reading
// it waits for data, both for ever), a device (/dev/zero never ends), a folder. Only regular files are read: the
// type is checked before opening, so nothing else is even opened, and again on the descriptor after a
// non-blocking open, so that a file swapped for a FIFO in between is refused too instead of hanging the program.
// Anything else counts as a file that is not there.
//
// Paths reach the system through LosslessUtf8::Encode, so names whose bytes are not UTF-8 (kept that way in the
// settings file) are found under their own bytes.
namespace FileAccess {

// Opens path read-only into file (closing whatever file had open). False, with file closed, when path does not
// name a regular file (links followed) or the system refuses to open it.
bool OpenRegular(const QString& path, QFile& file);
// The same as a stdio stream, for libraries that read through one. Null on failure; the caller closes it.
std::FILE* OpenRegularStream(const QString& path);

// True when path names a regular file (links followed). Nothing is opened.
bool IsRegularFile(const QString& path);
// True when nothing at all is at path: no file, folder or device, or a link to nothing.
bool IsMissing(const QString& path);

struct Info
{
    qint64 size = 0;
    QDateTime modified; // UTC
};
// The size and last-write time of the regular file or folder at path (links followed); nothing for anything
// else. Nothing is opened.
std::optional<Info> Stat(const QString& path);

} // namespace FileAccess
