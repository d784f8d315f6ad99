#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// JPEG fixtures made on the fly with libjpeg's own compressor, so that tests and benchmarks need no stored
// sample pictures and can choose size, quality, chroma subsampling, progressive coding and colour model.
namespace JpegTestFiles {

// Chroma subsampling of the colour components (ignored for grayscale and CMYK).
enum class Sampling
{
    S444,
    S422, // half width
    S420, // half width, half height
    S440  // half height
};

enum class Colors
{
    Rgb,       // stored as YCbCr, the usual photo
    Grayscale, // one component
    Cmyk,      // Adobe marker, inverted CMYK values as Adobe applications write them
    Ycck,      // Adobe marker, YCCK transform of inverted CMYK
    PlainCmyk  // no Adobe marker, CMYK values not inverted
};

struct Options
{
    int quality = 90;
    Sampling sampling = Sampling::S420;
    bool progressive = false;
    Colors colors = Colors::Rgb;
    int restartRows = 0;     // restart marker every that many MCU rows; 0 for none
    bool arithmetic = false; // arithmetic coding instead of Huffman coding
};

// A deterministic photo-like picture (Format_RGB32): smooth gradients, soft ring texture, a bright disc and
// a dark bar with hard edges, and a little pixel noise. The same size always gives the same pixels.
QImage SyntheticPhoto(int width, int height);

// Compresses image (any format; converted to RGB first) with the given options. The CMYK kinds are made
// so that a correct conversion back to RGB gives the original colours (within rounding). Empty on failure.
QByteArray Encode(const QImage& image, const Options& options = {});

// Encode(SyntheticPhoto(width, height), options).
QByteArray SyntheticJpeg(int width, int height, const Options& options = {});

// Overwrites the height and width of the first frame header (SOF0..SOF15 except DHT, JPG and DAC) in
// data; the compressed data is left as it is. False when no frame header is found.
bool SetFrameSize(QByteArray& data, int width, int height);

// SetFrameSize, then bytes appended after the end of the file so that it is as large as a complete file of
// width x height pixels must be at least (one bit for each 8 x 8 block of up to four components). The decoder
// reads none of them: the picture decodes as a file that ends early.
bool ClaimFrameSize(QByteArray& data, int width, int height);

// A progressive file written byte by byte with the least data a complete Huffman-coded picture can hold: one DC
// scan giving every block of every component a one-bit code, all coefficients zero, so the picture is flat
// mid-grey (128, 128, 128). components is 1 (grayscale) or 3 (YCbCr, luma sampled lumaH x lumaV, chroma 1 x 1).
// The DC scan is written scans times (each a scan that libjpeg decodes over every block).
struct MinimalOptions
{
    int components = 3;
    int lumaH = 1;
    int lumaV = 1;
    int scans = 1;
};
QByteArray MinimalProgressive(int width, int height, const MinimalOptions& options = {});

// Offset of the first byte after the start-of-scan header (where the entropy-coded data begins), or -1.
qsizetype ScanDataOffset(const QByteArray& data);

// A multi-scan file cut in its second scan, keepBytes bytes after that scan's marker: the later scans are missing.
QByteArray CutInSecondScan(const QByteArray& data, qsizetype keepBytes);
// A multi-scan file cut halfway through its last scan: every scan is there, the last one partly.
QByteArray CutInLastScan(const QByteArray& data);

// A progressive 120 x 90 JPEG whose header reads and whose later scan has an impossible spectral band: the decode
// starts and then fails.
QByteArray FailingScanJpeg();

// SyntheticJpeg(width, height) coded progressively with libjpeg's standard progression, with coefficient number
// coefficient (0 for DC, 1 to 63 for AC, in natural order) of the first luma block set to value. A progressive
// file holds values that a sequential one cannot (its AC scans store them shifted right); empty on failure.
QByteArray ProgressiveWithCoefficient(int width, int height, int coefficient, int value);

// A JPEG of one bright colour: no decoded pixel can be black, so black marks a fit's bars exactly.
QByteArray BrightJpeg(int width, int height);

} // namespace JpegTestFiles
