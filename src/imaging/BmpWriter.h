#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class QIODevice;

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
// whileCommitting, when given, runs once every byte has been written without error, while another thread waits
// for the disk and puts the new file in place (the rename may still fail after it has run); a write that fails
// before that never runs it.
bool SaveToFile(const QImage& image, const QString& path, const std::function<void()>& whileCommitting = {});

} // namespace BmpWriter
