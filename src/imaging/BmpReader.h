#pragma once

#include "Bitmap.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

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
// The same, also giving the pixel format LoadFromFile would report (Device for a zero-length file).
bool ReadHeader(const QString& path, int& width, int& height, PixelFormat& format);

enum class Status
{
    Ok,               // sampled
    HeaderFailed,     // the file cannot be opened or read, or its headers fail the checks of LoadFromFile
    InvalidArguments, // the target, rectangle, columns and rows do not agree (target untouched)
    DataFailed,       // the headers passed but the pixel data could not be read (the file shrank or failed)
};

// Rows of uncompressed pixel data are read in bands of at most this many bytes (a single wider row whole).
inline constexpr qint64 SampledBandBytes = 1024 * 1024;
// An RLE stream is read in chunks of this many bytes.
inline constexpr qint64 RleChunkBytes = 64 * 1024;

// Samples the picture straight into target without reading it whole: for every i < rect.width() and
// j < rect.height(), target pixel (rect.x() + i, rect.y() + j) := picture pixel (sourceColumns[i],
// sourceRows[j]), for the target pixels that lie inside target; other target pixels are not touched.
// sourceColumns has rect.width() entries and sourceRows rect.height() entries, each within the picture;
// sourceRows is non-decreasing. The pixels are exactly those of LoadFromFile followed by the same sampling, and
// a file LoadFromFile refuses for its headers is refused (HeaderFailed) before anything is allocated.
// Uncompressed data: only the sampled rows are read, in bands of at most SampledBandBytes (seeking over the
// others). RLE data: the stream is decoded in chunks of RleChunkBytes, holding one picture row.
// A zero-length file is a 0 x 0 picture: Ok with an empty rectangle, InvalidArguments otherwise.
// target must be a 32-bit RGB image (Format_RGB32, ARGB32 or ARGB32_Premultiplied; pixels are written opaque).
// DataFailed may leave the rows sampled before the failure written. *size receives the picture's size whenever
// the headers passed (Ok, InvalidArguments after the headers, DataFailed).
Status DecodeSampled(const QString& path, QImage& target, const QRect& rect, const QVector<int>& sourceColumns,
                     const QVector<int>& sourceRows, QSize* size = nullptr);
Status DecodeSampled(const QByteArray& data, QImage& target, const QRect& rect, const QVector<int>& sourceColumns,
                     const QVector<int>& sourceRows, QSize* size = nullptr);

} // namespace BmpReader
