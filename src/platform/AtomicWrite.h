#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// Replacing a file whole or not at all, through QSaveFile: the new text goes to a temporary file beside the
// target, which takes the target's place only once every byte of it is written.
namespace AtomicWrite {

// Opens file for writing, never in place: when no temporary file can be made beside the target, the write fails
// rather than truncating the old file first.
bool Open(QSaveFile& file);

// Ends the write: what is still buffered is written and checked before the new file takes the old one's place.
// Qt 6.4's QSaveFile::commit() alone renames the new file over the old one even when a buffered write failed,
// which on a full disk left an empty file where the settings were; flush() reports that failure, so the commit
// only follows a successful flush, and only when no write has failed before it. False on any failure, and then
// the old file is untouched and the temporary file removed.
bool Commit(QSaveFile& file);

// Replaces path with data: Open, one write, Commit.
bool Replace(const QString& path, QByteArrayView data);

} // namespace AtomicWrite
