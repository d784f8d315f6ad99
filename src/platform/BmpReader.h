#pragma once

#include "Bitmap.h"

#include <QByteArray>
#include <QString>

// Reads Windows bitmap files: core (OS/2), info, V4 and V5 headers; 1, 4, 8, 16, 24 and 32 bits per pixel;
// palettes; uncompressed, bit fields, RLE8 and RLE4; bottom-up and top-down. Every size and offset read from
// the file is checked before anything is allocated or read.
namespace BmpReader {

// Reads the file into target. A zero-length file gives true and an empty target. On failure (cannot open,
// not a bitmap, damaged or truncated) returns false and leaves the target exactly as it was.
bool LoadFromFile(const QString& path, Bitmap& target);
bool LoadFromData(const QByteArray& data, Bitmap& target);

} // namespace BmpReader
