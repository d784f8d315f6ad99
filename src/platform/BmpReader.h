#pragma once

#include "Bitmap.h"

#include <QByteArray>
#include <QString>

// Reads Windows bitmap files: core (OS/2 1.x), OS/2 2.x (16 and 64 bytes), info, V2, V3, V4 and V5 headers;
// 1, 4, 8, 16, 24 and 32 bits per pixel; palettes; uncompressed, bit fields, RLE8 and RLE4; bottom-up and
// top-down. Every size and offset read from the file is checked before anything is allocated or read.
//
// Choices for damaged or unusual files:
// - A palette index beyond the palette gives black.
// - Pixels an RLE stream never writes (skipped by a delta or an early end of line or bitmap) stay black,
//   not palette entry 0. Runs past the end of a row are cut at the row's end; a stream that stops early
//   (truncated file, no end-of-bitmap) keeps what was decoded. Top-down RLE is refused.
// - Uncompressed pixel rows must lie wholly inside the file; a truncated uncompressed file is refused.
// - An RLE picture must not have more pixels than its data can paint (see RlePixelsPerTwoBytes), unless it is
//   small; a larger one is refused.
// - The file size in the file header and the image size in the information header are not trusted and
//   not needed; the pixel data offset is.
// - A colour count larger than the depth allows is cut to 2^bits; a palette that would run into the pixel
//   data is cut to the entries that fit before it.
// - Embedded JPEG or PNG data, OS/2 Huffman and RLE24, 2 and 64 bits per pixel are refused.
namespace BmpReader {

// Pictures with more pixels than this (64 megapixels, 256 MiB as 32-bit pixels) are refused before any
// allocation.
inline constexpr qint64 MaxPixels = 256LL * 1024 * 1024 / 4;

// An RLE stream paints at most 255 pixels with every two bytes (an encoded run; absolute runs paint fewer), and what
// it never paints stays black. A picture with more pixels than its data (the bytes from the pixel data offset to
// the end of the file) can paint is mostly pixels that no byte of the file gives: 1 KB claiming 8192 x 8192 would
// cost 256 MiB, filled, for one picture. Such a file is refused before any allocation, unless the picture has at
// most SmallRlePixels pixels (256 KiB decoded), which any RLE file may have whatever it paints.
inline constexpr qint64 RlePixelsPerTwoBytes = 255;
inline constexpr qint64 SmallRlePixels = 256 * 256;

// Reads the file into target. A zero-length file gives true and an empty target. On failure (cannot open,
// not a bitmap, damaged or truncated) returns false and leaves the target exactly as it was.
bool LoadFromFile(const QString& path, Bitmap& target);
bool LoadFromData(const QByteArray& data, Bitmap& target);

// Reads only the headers and reports the picture's size. True exactly when the headers pass the same checks
// as LoadFromFile (a zero-length file gives true and 0 x 0); on false width and height are left as they were.
bool ReadHeader(const QString& path, int& width, int& height);

} // namespace BmpReader
