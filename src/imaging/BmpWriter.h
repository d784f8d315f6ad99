#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <future>
#include <memory>

class QIODevice;
class QSaveFile;
class QThreadPool;

// Writes pictures as uncompressed, bottom-up, 32 bits per pixel Windows bitmap files: a 14-byte file header,
// a 40-byte information header (no colour table) and the rows as blue, green, red, 0.
namespace BmpWriter {

// The file's size for an image of that size; 0 for an empty size or one too large for the file's 32-bit size
// fields.
qint64 FileSize32(QSize size);
// Streams the file to device: the headers, then the rows bottom-up, one row at a time through a small buffer,
// so no copy of the whole file is ever built. False for a null image, one too large for the file, or a device
// that does not take every byte (what was written before the failure stays written).
bool Write32(const QImage& image, QIODevice& device);
// The whole file's bytes; empty for a null image or one too large for the file's 32-bit size fields.
QByteArray Encode32(const QImage& image);
// Replaces the file at path atomically: on any failure returns false and the old file, if any, stays whole.
bool SaveToFile(const QImage& image, const QString& path);

// A file whose bytes are all written and whose last step, the wait for the disk and the rename over the old
// file, goes on in the background. Finish() waits for it; so does the destructor.
class PendingSave
{
public:
    PendingSave(std::unique_ptr<QSaveFile> file, QThreadPool& committer);
    ~PendingSave();
    PendingSave(const PendingSave&) = delete;
    PendingSave& operator=(const PendingSave&) = delete;

    // Waits until the new file is in place or the commit failed; true when it is in place (the old file, if
    // any, then stays whole). Later calls give the same answer at once.
    bool Finish();

private:
    std::unique_ptr<QSaveFile> m_file;
    std::future<bool> m_committed;
    bool m_finished = false;
    bool m_result = false;
};

// Writes the file as SaveToFile does and returns as soon as every byte is written, the commit going on in the
// background on committer's threads (a pool of one thread keeps the commits in order); the image is no longer read
// then, so it may be drawn into again. Null when a write failed: the old file stays whole and nothing goes on.
std::unique_ptr<PendingSave> StartSave(const QImage& image, const QString& path, QThreadPool& committer);

} // namespace BmpWriter
