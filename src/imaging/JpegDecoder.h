#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

// JPEG decoding with libjpeg. Every decoder error comes back as a failure result: nothing is printed,
// nothing throws, nothing exits. Warnings (compressed data that ends early, a corrupt segment the decoder
// can step over) are not failures: the picture is filled the way the decoder fills it. Decoding uses the
// library's defaults: accurate integer inverse DCT, smooth ("fancy") upsampling, block smoothing on.
// Grayscale, YCbCr, RGB, CMYK and YCCK files all give Format_RGB32 pixels; CMYK follows Adobe's inverted
// convention when the file carries an Adobe marker.
//
// Each entry point takes either a file path or the file's bytes in memory.
namespace JpegDecoder {

enum class Status
{
    Ok,               // decoded (possibly with warnings)
    HeaderFailed,     // the file cannot be opened or read, or its header is not a valid JPEG header
    TooLarge,         // the header is valid but the picture is refused before decoding: more pixels than
                      // MaxFullPixels (full and scaled decodes), more than its file can hold, or more memory
                      // than MaxDecoderMemory (see below)
    DataFailed,       // the header was read (size reported) but the compressed data failed to decode
    InvalidArguments, // DecodeSampled only: the target, rectangle, columns and rows do not agree
};

// Pictures above this many pixels are refused by DecodeFull and DecodeScaled before anything is allocated
// for them; DecodeSampled has no such limit since it never holds the whole picture.
constexpr qint64 MaxFullPixels = qint64(64) * 1024 * 1024;

// What a picture may cost. The header alone gives a picture's size; the data that paints it may be missing, since
// a file that ends early decodes with what it holds and libjpeg fills the rest. Left alone, a few hundred bytes
// claiming 11000 x 11000 pixels would make libjpeg allocate and fill all that such a picture needs: 363 MB of
// coefficients when progressive, the whole output for a full decode, and minutes of work when the scans are
// many. So every decode, whatever its entry point, first checks the header against three rules:
//
// 1. A picture must fit in its file. A complete Huffman-coded file spends at least one bit on every 8 x 8 block
//    of every component: each block's DC coefficient has a code (in a progressive file, in its first DC scan) and
//    no code is shorter than one bit. A header claiming more blocks than BlocksPerFileByte times the file's size
//    in bytes describes data that is not there: TooLarge. A photo spends a hundred bits or more on a block, and
//    the flattest picture libjpeg writes two (one when progressive and arithmetic-coded); only a file cut to a
//    small part of itself comes under the rule. A sequential arithmetic-coded file can spend less, but only on a
//    picture of next to nothing, such as a flat grey: the same rule holds for it, and refuses it.
// 2. A progressive or multi-scan file is decoded from whole-picture coefficient arrays, 128 bytes per block of
//    each component (72 MB for a 24-megapixel 4:2:0 photo); a single-scan file from a few rows at a time. libjpeg
//    may use those arrays and its row buffers, and nothing more: its own memory limit is set to exactly that, so
//    it fails (DataFailed) rather than take more. A picture needing more than MaxDecoderMemory is TooLarge, in
//    the sampled decode too, which has no pixel limit.
// 3. At most MaxScans scans are read; a file with more fails with DataFailed. Each scan goes over every block of
//    its components, so the work is the blocks times the scans: without a limit, a file of tiny scans that each
//    end all blocks at once costs time that grows with the square of its size.
constexpr qint64 BlocksPerFileByte = 8;

// The coefficients of the largest picture the full decode accepts, MaxFullPixels pixels in colour without chroma
// subsampling (384 MiB), with room for its row buffers.
constexpr long MaxDecoderMemory = 400L * 1024 * 1024;

// libjpeg writes 10 scans for a progressive colour photo, other encoders up to a few dozen.
constexpr int MaxScans = 256;

// Reads only the header. True with *size set to the picture's width and height when the file opens and its
// header is valid; false (and *size untouched) otherwise. size may be null. *multiScan, when given, tells whether
// the data comes in several scans (progressive or multi-scan), which a decode holds whole-picture coefficient
// arrays for (rule 2 above).
bool ReadHeader(const QString& path, QSize* size, bool* multiScan = nullptr);
bool ReadHeader(const QByteArray& data, QSize* size);

// Reads the header and applies the rules above as DecodeFull does, decoding nothing: Ok (with *size set) when a
// full decode would start, HeaderFailed or TooLarge when it would be refused. Whether the compressed data decodes
// is only known by decoding it. size may be null.
Status CheckFull(const QString& path, QSize* size);

// Rewrites a progressive or multi-scan file as a sequential one (one Huffman-coded scan) holding the same
// coefficients, into *sequential, which then decodes to exactly the file's pixels a few rows at a time: the
// whole-picture coefficient arrays are held only while rewriting, and are freed before the caller allocates what
// it decodes into. False, with *sequential untouched, when the file is sequential already, when one of its
// coefficients is not complete (a file cut short or missing refinement scans: libjpeg then smooths its blocks,
// which a sequential file would not), when a coefficient lies outside what a sequential file with the standard
// Huffman tables can hold (DC outside -1024..1023, AC outside -1023..1023: only a damaged or crafted file has
// them), for CMYK and YCCK colours, and when the file fails the rules above or cannot be read or rewritten: the
// caller then decodes the file itself, which reports what is wrong.
bool RewriteSequential(const QString& path, QByteArray* sequential);

// Decodes the whole picture at full size into *image (Format_RGB32). *size receives the picture's size
// whenever the header was read (Ok, TooLarge, DataFailed). *image is only assigned on Ok. size may be null.
Status DecodeFull(const QString& path, QImage* image, QSize* size = nullptr);
Status DecodeFull(const QByteArray& data, QImage* image, QSize* size = nullptr);

// Decodes with libjpeg's own down-scaling (N/8, N from 1 to 8) into *image (Format_RGB32), choosing the
// smallest N whose output is at least minWidth x minHeight; the full size when no N reaches it. The
// TooLarge guard applies to the full size, as for DecodeFull. *fullSize as for DecodeFull.
Status DecodeScaled(const QString& path, int minWidth, int minHeight, QImage* image, QSize* fullSize = nullptr);
Status DecodeScaled(const QByteArray& data, int minWidth, int minHeight, QImage* image, QSize* fullSize = nullptr);

// Samples the picture straight into target without decoding it whole: for every i < rect.width() and
// j < rect.height(), target pixel (rect.x() + i, rect.y() + j) := picture pixel (sourceColumns[i],
// sourceRows[j]), for the target pixels that lie inside target; other target pixels are not touched.
// sourceColumns has rect.width() entries and sourceRows rect.height() entries, each within the picture;
// sourceRows is non-decreasing. The pixels are exactly those that DecodeFull followed by the same sampling
// gives. Rows that are not sampled are skipped rather than decoded, the decoded width is limited to the
// columns used, and only one decoded row is held at a time.
// target must be a 32-bit RGB image (Format_RGB32, ARGB32 or ARGB32_Premultiplied; pixels are written
// opaque). InvalidArguments (target untouched) when the arguments disagree or a column or row lies outside
// the picture; DataFailed may leave the rows decoded before the failure written. *size as for DecodeFull.
Status DecodeSampled(const QString& path, QImage& target, const QRect& rect, const QVector<int>& sourceColumns,
                     const QVector<int>& sourceRows, QSize* size = nullptr);
Status DecodeSampled(const QByteArray& data, QImage& target, const QRect& rect, const QVector<int>& sourceColumns,
                     const QVector<int>& sourceRows, QSize* size = nullptr);

// One picture of a decode that samples several at once: the target image, with the rectangle, columns and rows
// that DecodeSampled takes.
struct SampledTarget
{
    QImage* image = nullptr;
    QRect rect;
    QVector<int> sourceColumns;
    QVector<int> sourceRows;
};

// Samples the picture into several distinct targets with one decode of the file, as for the same picture at
// several monitor sizes: each target gets exactly what DecodeSampled would give it alone, while the file is read
// and entropy-decoded once, a picture row used by several targets is decoded once, and the decoded width covers
// the columns of all of them. InvalidArguments (no target touched) when one target's arguments disagree; the other
// statuses as for DecodeSampled.
Status DecodeSampledEach(const QString& path, const QList<SampledTarget>& targets, QSize* size = nullptr);
Status DecodeSampledEach(const QByteArray& data, const QList<SampledTarget>& targets, QSize* size = nullptr);

} // namespace JpegDecoder
