#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Writes pictures as uncompressed, bottom-up, 32 bits per pixel Windows bitmap files: a 14-byte file header,
// a 40-byte information header (no colour table) and the rows as blue, green, red, 0.
namespace BmpWriter {

// The whole file's bytes; empty for a null image or one too large for the file's 32-bit size fields.
QByteArray Encode32(const QImage& image);
// Replaces the file at path atomically: on any failure returns false and the old file, if any, stays whole.
bool SaveToFile(const QImage& image, const QString& path);

} // namespace BmpWriter
