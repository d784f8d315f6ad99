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
    int restartRows = 0; // restart marker every that many MCU rows; 0 for none
};

// A deterministic photo-like picture (Format_RGB32): smooth gradients, soft ring texture, a bright disc and
// a dark bar with hard edges, and a little pixel noise. The same size always gives the same pixels.
QImage SyntheticPhoto(int width, int height);

// Compresses image (any format; converted to RGB first) with the given options. The CMYK kinds are made
// so that a correct conversion back to RGB gives the original colours (within rounding). Empty on failure.
QByteArray Encode(const QImage& image, const Options& options = {});

// Encode(SyntheticPhoto(width, height), options).
QByteArray SyntheticJpeg(int width, int height, const Options& options = {});

// Writes data to path, replacing any file there. False on failure.
bool WriteFile(const QString& path, const QByteArray& data);

// Overwrites the height and width of the first frame header (SOF0..SOF15 except DHT, JPG and DAC) in
// data; the compressed data is left as it is. False when no frame header is found.
bool SetFrameSize(QByteArray& data, int width, int height);

// Offset of the first byte after the start-of-scan header (where the entropy-coded data begins), or -1.
qsizetype ScanDataOffset(const QByteArray& data);

} // namespace JpegTestFiles
