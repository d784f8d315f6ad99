/*
 * Produces JPEG data in memory for tests. Encode() compresses an image with libjpeg,
 * ProgressiveWithCoefficient() rewrites the coefficients of a file made that way, and
 * MinimalProgressive() puts the segments together by hand. The other functions change or cut
 * finished data, finding their place with WalkMarkers() or by searching for the start-of-scan
 * marker FF DA. A libjpeg error jumps back to the setjmp in Compress() or Recode(), which return
 * false; their callers hold the C++ objects, destroy the libjpeg structs and return an empty
 * array.
 */
#include "JpegTestFiles.h"

#include <QColor>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace JpegTestFiles {

namespace {

struct ErrorManager
{
    jpeg_error_mgr base; // first member: libjpeg hands back a pointer to it
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default one ends the process. The jump
// makes setjmp return 1 in the function that is running.
[[noreturn]] void ErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Keeps libjpeg from printing its messages to stderr.
void OutputMessage(j_common_ptr)
{}

// Everything the compressor needs, as plain data: the guarded function below holds nothing with a
// destructor, so a longjmp out of libjpeg skips no cleanup.
struct CompressJob
{
    const unsigned char* pixels;
    int width;
    int height;
    int components;
    J_COLOR_SPACE inputSpace;
    const Options* options;
    unsigned char* output; // malloc'ed by libjpeg's memory destination
    unsigned long outputSize;
};

// The structs belong to the caller, not to this function, because locals changed after setjmp have
// indeterminate values after a longjmp, and the caller still has to destroy info.
bool Compress(jpeg_compress_struct* info, ErrorManager* errors, CompressJob* job)
{
    if (setjmp(errors->jump) != 0) {
        return false;
    }
    jpeg_create_compress(info);
    jpeg_mem_dest(info, &job->output, &job->outputSize);
    info->image_width = JDIMENSION(job->width);
    info->image_height = JDIMENSION(job->height);
    info->input_components = job->components;
    info->in_color_space = job->inputSpace;
    jpeg_set_defaults(info);
    const Options& options = *job->options;
    // The defaults follow the input space: RGB is stored as YCbCr, and CMYK as CMYK with an Adobe
    // marker, so Rgb and Cmyk need nothing more. PlainCmyk only drops the marker. This has to
    // follow jpeg_set_defaults(), which would undo it.
    switch (options.colors) {
    case Colors::Grayscale:
        jpeg_set_colorspace(info, JCS_GRAYSCALE);
        break;
    case Colors::Ycck:
        jpeg_set_colorspace(info, JCS_YCCK);
        break;
    case Colors::PlainCmyk:
        info->write_Adobe_marker = FALSE;
        break;
    case Colors::Rgb:
    case Colors::Cmyk:
        break;
    }
    jpeg_set_quality(info, options.quality, TRUE);
    // Subsampling is expressed by raising the factors of component 0 against 1x1 for the rest:
    // S420 gives it 2x2, S422 2x1 and S440 1x2. In YCCK the K component is among the rest and is
    // reduced like the chroma. jpeg_set_colorspace() resets the factors, so this comes after it.
    if (options.colors == Colors::Rgb || options.colors == Colors::Ycck) {
        const bool halfWidth = options.sampling == Sampling::S422 || options.sampling == Sampling::S420;
        const bool halfHeight = options.sampling == Sampling::S440 || options.sampling == Sampling::S420;
        info->comp_info[0].h_samp_factor = halfWidth ? 2 : 1;
        info->comp_info[0].v_samp_factor = halfHeight ? 2 : 1;
        for (int c = 1; c < info->num_components; ++c) {
            info->comp_info[c].h_samp_factor = 1;
            info->comp_info[c].v_samp_factor = 1;
        }
    }
    if (options.progressive) {
        // The scan script is built from the component count and colour space, so both must be
        // final here.
        jpeg_simple_progression(info);
    }
    if (options.restartRows > 0) {
        // Counted in MCU rows, not pixel rows or single MCUs.
        info->restart_in_rows = options.restartRows;
    }
    info->arith_code = options.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(info, TRUE);
    const int stride = job->width * job->components;
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(job->pixels + std::size_t(info->next_scanline) * std::size_t(stride));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

// Inverted CMYK (as Adobe stores it) for an RGB colour: k' is the brightest channel, and each of c', m',
// y' is its channel relative to k', so that channel = c' * k' / 255 again.
void RgbToInvertedCmyk(QRgb rgb, unsigned char* out)
{
    // Example: (200, 100, 50) gives k = 200 and the bytes 255, 128, 64, 200; going back, 128 * 200
    // / 255 = 100 and 64 * 200 / 255 = 50. Adding k / 2 rounds to nearest. Black has k = 0 and is
    // handled apart to avoid dividing by it.
    const int r = qRed(rgb);
    const int g = qGreen(rgb);
    const int b = qBlue(rgb);
    const int k = std::max({r, g, b});
    out[0] = (unsigned char)(k == 0 ? 0 : (r * 255 + k / 2) / k);
    out[1] = (unsigned char)(k == 0 ? 0 : (g * 255 + k / 2) / k);
    out[2] = (unsigned char)(k == 0 ? 0 : (b * 255 + k / 2) / k);
    out[3] = (unsigned char)k;
}

// Re-encodes a file's coefficients progressively (libjpeg's standard progression), with one coefficient of the
// first block of the first component set to value first. Plain data only, as for Compress.
struct RecodeJob
{
    const unsigned char* input;
    unsigned long inputSize;
    int coefficient;
    int value;
    unsigned char* output; // malloc'ed by libjpeg's memory destination
    unsigned long outputSize;
};

bool Recode(jpeg_decompress_struct* reader, jpeg_compress_struct* writer, ErrorManager* errors, RecodeJob* job)
{
    if (setjmp(errors->jump) != 0) {
        return false;
    }
    jpeg_create_decompress(reader);
    jpeg_mem_src(reader, job->input, job->inputSize);
    jpeg_read_header(reader, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(reader);
    // The last argument asks for write access, so that the changed block is kept if libjpeg swaps
    // the array out.
    JBLOCKARRAY first = reader->mem->access_virt_barray(reinterpret_cast<j_common_ptr>(reader), arrays[0], 0, 1, TRUE);
    // The index is in row order, not zigzag: 0 is the DC term, 1 the first horizontal and 8 the
    // first vertical frequency.
    first[0][0][job->coefficient] = JCOEF(job->value);
    jpeg_create_compress(writer);
    jpeg_copy_critical_parameters(reader, writer);
    // jpeg_copy_critical_parameters() resets the writer to defaults, so the progression is chosen
    // after it.
    jpeg_simple_progression(writer);
    jpeg_mem_dest(writer, &job->output, &job->outputSize);
    // The arrays belong to the reader, which therefore has to outlive the writing.
    jpeg_write_coefficients(writer, arrays);
    jpeg_finish_compress(writer);
    return true;
}

} // namespace

// The result depends only on the size, so tests can build the same picture again for comparison.
// It is null when QImage cannot be made in that size.
QImage SyntheticPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    // At least 1, so that an image one pixel wide or high does not divide by zero below.
    const qint64 w = std::max(width - 1, 1);
    const qint64 h = std::max(height - 1, 1);
    const qint64 cx = width * 2 / 5;
    const qint64 cy = height / 2;
    const qint64 radius = std::max<qint64>(std::min(width, height) / 5, 1);
    // Ties the ring spacing to the image size. For 640 x 480 it is 6400 + 3600 = 10000, so the
    // pattern first repeats at d2 = 20000, about 141 pixels from the centre.
    const qint64 ringScale = std::max<qint64>(qint64(width) * width / 64 + qint64(height) * height / 64, 1);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int r = int(60 + 150 * x / w);
            int g = int(50 + 150 * y / h);
            int b = int(210 - 140 * (x + y) / (w + h));
            // Soft rings around the centre: a texture with every orientation.
            const qint64 dx = x - cx;
            const qint64 dy = y - cy;
            const qint64 d2 = dx * dx + dy * dy;
            const int ring = int((d2 * 16 / ringScale) % 32);
            // Folds 0..31 into a triangle wave: 0 up to 15, 15 again at 16, then down to 0 at 31.
            // The rings thus have no hard edge.
            const int wave = ring < 16 ? ring : 31 - ring;
            r += wave * 2 - 15;
            g += wave - 8;
            // A bright disc and a dark bar: hard edges where chroma subsampling shows.
            if (d2 < radius * radius) {
                r = 250;
                g = 220 - wave;
                b = 40;
            }
            if (x > width * 3 / 5 && x < width * 3 / 5 + std::max(width / 12, 1)) {
                r /= 4;
                g /= 4;
                b = b / 3 + 60;
            }
            // A little deterministic noise, like sensor grain.
            quint32 n = quint32(x) * 73856093u ^ quint32(y) * 19349663u;
            n ^= n >> 13;
            n *= 0x5bd1e995u;
            n ^= n >> 15;
            // Ranges from -6 to 6; the clamps below keep the sum within a byte.
            const int grain = int(n % 13) - 6;
            r = std::clamp(r + grain, 0, 255);
            g = std::clamp(g + grain, 0, 255);
            b = std::clamp(b + grain, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

QByteArray Encode(const QImage& image, const Options& options)
{
    if (image.isNull()) {
        return {};
    }
    // Any input format becomes 32-bit pixels, so the scan lines can be read as QRgb.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    const bool cmyk =
        options.colors == Colors::Cmyk || options.colors == Colors::Ycck || options.colors == Colors::PlainCmyk;
    const int components = cmyk ? 4 : 3;
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * std::size_t(components));
    unsigned char* out = pixels.data();
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (cmyk) {
                RgbToInvertedCmyk(line[x], out);
                // Turns the inverted values into plain ink amounts, 255 being full ink, to match
                // the missing Adobe marker.
                if (options.colors == Colors::PlainCmyk) {
                    for (int c = 0; c < 4; ++c) {
                        out[c] = (unsigned char)(255 - out[c]);
                    }
                }
            } else {
                out[0] = (unsigned char)qRed(line[x]);
                out[1] = (unsigned char)qGreen(line[x]);
                out[2] = (unsigned char)qBlue(line[x]);
            }
            out += components;
        }
    }

    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    // The handlers are replaced after jpeg_std_error(), which fills in the whole struct.
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = OutputMessage;
    CompressJob job{pixels.data(), width, height, components, cmyk ? JCS_CMYK : JCS_RGB, &options, nullptr, 0};
    const bool ok = Compress(&info, &errors, &job);
    jpeg_destroy_compress(&info);
    QByteArray result;
    if (ok && job.output != nullptr) {
        result = QByteArray(reinterpret_cast<const char*>(job.output), qsizetype(job.outputSize));
    }
    std::free(job.output);
    return result;
}

QByteArray SyntheticJpeg(int width, int height, const Options& options)
{
    return Encode(SyntheticPhoto(width, height), options);
}

namespace {

// Walks the markers before the first scan; calls visit(markerCode, segmentStart, segmentLength) for each
// segment with a length field (segmentStart points at the length). Stops when visit returns true.
template <typename Visit> qsizetype WalkMarkers(const QByteArray& data, Visit visit)
{
    // Goes through unsigned char because plain char may be signed, and 0xFF would then compare as
    // -1.
    const auto byte = [&data](qsizetype i) { return int(static_cast<unsigned char>(data.at(i))); };
    if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) {
        return -1;
    }
    qsizetype i = 2;
    while (i + 4 <= data.size()) {
        if (byte(i) != 0xFF) {
            return -1;
        }
        const int marker = byte(i + 1);
        if (marker == 0xFF) {
            ++i; // fill byte
            continue;
        }
        const qsizetype length = qsizetype(byte(i + 2)) << 8 | byte(i + 3);
        if (visit(marker, i + 2, length)) {
            return i + 2;
        }
        // The length counts its own two bytes but not the marker. A segment at 2 with length 67 is
        // followed by one at 2 + 2 + 67 = 71. Even a length of 0 moves forward, so the walk ends.
        i += 2 + length;
    }
    return -1;
}

} // namespace

bool SetFrameSize(QByteArray& data, int width, int height)
{
    // Frame headers use C0 to CF, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // conditioning).
    const qsizetype at = WalkMarkers(data, [](int marker, qsizetype, qsizetype) {
        return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    });
    // The last byte written is at + 6; shorter data is left unchanged. Sizes are stored as 16
    // bits, high byte first: 300 becomes 1 and 44.
    if (at < 0 || at + 7 > data.size()) {
        return false;
    }
    // Segment: length (2), precision (1), height (2), width (2).
    data[at + 3] = char((height >> 8) & 0xFF);
    data[at + 4] = char(height & 0xFF);
    data[at + 5] = char((width >> 8) & 0xFF);
    data[at + 6] = char(width & 0xFF);
    return true;
}

bool ClaimFrameSize(QByteArray& data, int width, int height)
{
    if (!SetFrameSize(data, width, height)) {
        return false;
    }
    // Pads with zero bytes until there is one bit for each of four blocks per 8 x 8 area. Claiming
    // 8000 x 8000 gives 1000 * 1000 * 4 blocks, hence at least 500,000 bytes; longer data gets
    // nothing added.
    const qint64 blocks = (qint64(width) + 7) / 8 * ((qint64(height) + 7) / 8) * 4;
    data.append(QByteArray(qsizetype(std::max<qint64>(0, (blocks + 7) / 8 - data.size())), '\0'));
    return true;
}

namespace {

void AppendSegment(QByteArray& out, int marker, const QByteArray& body)
{
    // The two length bytes count themselves: the 65-byte quantisation table is announced as 67.
    const qsizetype length = body.size() + 2;
    out.append(char(0xFF));
    out.append(char(marker));
    out.append(char(length >> 8));
    out.append(char(length & 0xFF));
    out.append(body);
}

} // namespace

// Each block codes a DC difference of zero in one bit, so the picture is an even mid-grey and
// large sizes stay cheap: 100 x 50 in colour with 2x2 luma has 7 * 4 MCUs of 6 blocks, 168 bits or
// 21 bytes per scan.
QByteArray MinimalProgressive(int width, int height, const MinimalOptions& options)
{
    const bool colour = options.components == 3;
    const int lumaH = colour ? options.lumaH : 1;
    const int lumaV = colour ? options.lumaV : 1;
    QByteArray out("\xFF\xD8", 2);
    AppendSegment(out, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1')); // quantisation table 0, all ones
    QByteArray frame;
    frame.append(char(8));
    frame.append(char(height >> 8));
    frame.append(char(height & 0xFF));
    frame.append(char(width >> 8));
    frame.append(char(width & 0xFF));
    frame.append(char(options.components));
    for (int c = 0; c < options.components; ++c) {
        frame.append(char(c + 1));
        // Horizontal factor in the high four bits, vertical in the low: 2x2 is 0x22.
        frame.append(char(c == 0 ? lumaH << 4 | lumaV : 0x11));
        frame.append('\0');
    }
    AppendSegment(out, 0xC2, frame); // SOF2: progressive, Huffman
    // DC table 0: one code of one bit, "0", for the difference category 0.
    QByteArray table(1, '\0');
    // Sixteen counts follow the table's class and number, one for each code length from 1 to 16,
    // and then the symbols.
    table.append('\1');
    table.append(QByteArray(15, '\0'));
    table.append('\0');
    AppendSegment(out, 0xC4, table);

    // An interleaved scan codes whole MCUs; a single-component scan only the component's own blocks.
    const qint64 blocks = colour ? (qint64(width) + 8 * lumaH - 1) / (8 * lumaH) *
                                       ((qint64(height) + 8 * lumaV - 1) / (8 * lumaV)) * (lumaH * lumaV + 2)
                                 : (qint64(width) + 7) / 8 * ((qint64(height) + 7) / 8);
    QByteArray scan;
    scan.append(char(options.components));
    for (int c = 0; c < options.components; ++c) {
        scan.append(char(c + 1));
        scan.append('\0'); // DC table 0, AC table 0
    }
    scan.append(QByteArray(3, '\0')); // Ss = Se = 0: the DC band; Ah = Al = 0
    // One zero bit per block; the last byte is padded with ones, as the standard asks.
    QByteArray bits(qsizetype(blocks / 8), '\0');
    if (blocks % 8 != 0) {
        // A grey 100 x 50 picture has 13 * 7 = 91 blocks: 11 zero bytes, then 3 zero bits and five
        // ones, 0xFF >> 3 = 0x1F. At least one bit is zero, so this byte is never FF and needs no
        // stuffing.
        bits.append(char(0xFF >> (blocks % 8)));
    }
    for (int s = 0; s < options.scans; ++s) {
        AppendSegment(out, 0xDA, scan);
        out.append(bits);
    }
    out.append("\xFF\xD9", 2);
    return out;
}

// Returns where the first scan's coded data begins, just past its header, or -1 when no scan is
// found. The end is captured in the visitor because WalkMarkers() itself returns the position of
// the length field.
qsizetype ScanDataOffset(const QByteArray& data)
{
    qsizetype end = -1;
    WalkMarkers(data, [&end](int marker, qsizetype start, qsizetype length) {
        if (marker == 0xDA) {
            end = start + length;
            return true;
        }
        return false;
    });
    return end;
}

QByteArray CutInSecondScan(const QByteArray& data, qsizetype keepBytes)
{
    // Starting past the first scan's header skips its marker. Coded data cannot match, since an FF
    // in it is followed by 00 or a restart code. keepBytes counts from the marker, its two bytes
    // included; without a second scan the data comes back whole.
    const qsizetype second = data.indexOf(QByteArray("\xFF\xDA", 2), ScanDataOffset(data));
    return second < 0 ? data : data.left(second + keepBytes);
}

QByteArray CutInLastScan(const QByteArray& data)
{
    const qsizetype last = data.lastIndexOf(QByteArray("\xFF\xDA", 2));
    // Keeps half of what follows from the last scan's marker on: a marker at 1000 in 3000 bytes
    // leaves 2000.
    return last < 0 ? data : data.left(last + (data.size() - last) / 2);
}

QByteArray FailingScanJpeg()
{
    QByteArray data = SyntheticJpeg(120, 90, {90, Sampling::S420, true});
    const qsizetype second = data.indexOf(QByteArray("\xFF\xDA", 2), ScanDataOffset(data));
    // After the marker and length come the component count at second + 4 and two bytes per
    // component, then the band's first and last coefficient. With one component they are at second
    // + 7 and second + 8.
    const qsizetype ss = second + 5 + 2 * static_cast<unsigned char>(data.at(second + 4));
    // A band from 40 to 2 ends before it begins, which is invalid, while the first scan stays
    // intact.
    data[ss] = char(40);
    data[ss + 1] = char(2);
    return data;
}

QByteArray ProgressiveWithCoefficient(int width, int height, int coefficient, int value)
{
    const QByteArray baseline = SyntheticJpeg(width, height);
    ErrorManager errors;
    // Zeroed because Recode() may fail before the writer is created; jpeg_destroy_compress() does
    // nothing for a struct without a memory manager.
    jpeg_decompress_struct reader{};
    jpeg_compress_struct writer{};
    reader.err = jpeg_std_error(&errors.base);
    // Both structs share one error manager, so a failure in either reaches the same setjmp.
    writer.err = &errors.base;
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = OutputMessage;
    RecodeJob job{reinterpret_cast<const unsigned char*>(baseline.constData()),
                  static_cast<unsigned long>(baseline.size()),
                  coefficient,
                  value,
                  nullptr,
                  0};
    const bool ok = Recode(&reader, &writer, &errors, &job);
    jpeg_destroy_compress(&writer);
    jpeg_destroy_decompress(&reader);
    QByteArray result;
    if (ok) {
        result = QByteArray(reinterpret_cast<const char*>(job.output), qsizetype(job.outputSize));
    }
    std::free(job.output);
    return result;
}

QByteArray BrightJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A flat colour leaves no detail inside the blocks, so only their DC terms carry anything.
    image.fill(qRgb(220, 140, 60));
    return Encode(image);
}

} // namespace JpegTestFiles
