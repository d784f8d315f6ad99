#include "imaging/JpegDecoder.h"
#include "platform/FileAccess.h"

#include <QSysInfo>

#include <sys/stat.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

// How errors leave libjpeg. libjpeg reports a fatal error by calling error_exit, which must not return. We
// leave it with longjmp back to a setjmp taken just before the library call. A longjmp that crosses a C++
// frame holding an object with a non-trivial destructor is undefined behaviour, so every libjpeg call that
// can fail is made from one of the small Guarded* functions below: each takes its setjmp on entry, holds
// only trivially destructible locals (pointers and integers) and calls nothing but libjpeg. The objects
// that do need cleanup (the decompressor, the open file, buffers, images) live in the callers' frames,
// which the jump never crosses. After a jump the decompressor is only ever destroyed, which libjpeg allows
// in any state. Exceptions are not used: unwinding through libjpeg's C frames is not something it supports.

namespace JpegDecoder {

namespace {

struct ErrorManager
{
    jpeg_error_mgr base; // first member: libjpeg hands back a pointer to it
    std::jmp_buf jump;
};

ErrorManager* Errors(j_decompress_ptr info)
{
    return reinterpret_cast<ErrorManager*>(info->err);
}

[[noreturn]] void ErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings (level -1) are counted and otherwise ignored; trace messages are dropped.
void EmitMessage(j_common_ptr info, int level)
{
    if (level < 0) {
        info->err->num_warnings++;
    }
}

// libjpeg's default prints to stderr; we print nothing.
void OutputMessage(j_common_ptr)
{}

// Called by libjpeg between pieces of work; a scan past MaxScans ends the decode as a decoder error.
void LimitScans(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MaxScans) {
        info->err->error_exit(info);
    }
}

// What libjpeg allocates besides the coefficient arrays (row buffers, colour conversion, tables): measured with
// libjpeg-turbo 2.1 at under 64 bytes per column of the picture plus 23 KiB, for every sampling, colour model
// and scale tried; four times that here.
qint64 RowBufferBytes(JDIMENSION width)
{
    return 256 * qint64(width) + 64 * 1024;
}

qint64 RoundUp(qint64 value, qint64 step)
{
    return (value + step - 1) / step * step;
}

bool GuardedOpen(j_decompress_ptr info, FILE* file, const unsigned char* data, unsigned long size)
{
    if (setjmp(Errors(info)->jump) != 0) {
        return false;
    }
    jpeg_create_decompress(info);
    if (file != nullptr) {
        jpeg_stdio_src(info, file);
    } else {
        jpeg_mem_src(info, data, size);
    }
    jpeg_read_header(info, TRUE);
    return true;
}

bool GuardedStart(j_decompress_ptr info)
{
    if (setjmp(Errors(info)->jump) != 0) {
        return false;
    }
    return jpeg_start_decompress(info) == TRUE;
}

bool GuardedCrop(j_decompress_ptr info, JDIMENSION* xOffset, JDIMENSION* width)
{
    if (setjmp(Errors(info)->jump) != 0) {
        return false;
    }
    jpeg_crop_scanline(info, xOffset, width);
    return true;
}

bool GuardedReadRow(j_decompress_ptr info, JSAMPROW row)
{
    if (setjmp(Errors(info)->jump) != 0) {
        return false;
    }
    return jpeg_read_scanlines(info, &row, 1) == 1;
}

bool GuardedSkipRows(j_decompress_ptr info, JDIMENSION count)
{
    if (setjmp(Errors(info)->jump) != 0) {
        return false;
    }
    return jpeg_skip_scanlines(info, count) == count;
}

// Passes over count rows by decoding each into row. For a file decoded from whole-picture coefficient arrays
// (progressive or multi-scan) this replaces jpeg_skip_scanlines, which in libjpeg-turbo 2.1 can loop for ever on a
// damaged file of that kind (one whose components did not all get scans, with tall sampling factors): skipping there
// only saves the inverse DCT and colour conversion of the skipped rows, the entropy decoding being done already.
bool GuardedReadRows(j_decompress_ptr info, JDIMENSION count, JSAMPROW row)
{
    if (setjmp(Errors(info)->jump) != 0) {
        return false;
    }
    for (JDIMENSION i = 0; i < count; ++i) {
        if (jpeg_read_scanlines(info, &row, 1) != 1) {
            return false;
        }
    }
    return true;
}

jvirt_barray_ptr* GuardedReadCoefficients(j_decompress_ptr info)
{
    if (setjmp(Errors(info)->jump) != 0) {
        return nullptr;
    }
    return jpeg_read_coefficients(info);
}

// Whether every coefficient of the picture can be written with the standard Huffman tables: DC values within
// -1024..1023 (so that the difference between neighbours takes at most 11 bits) and AC values within
// -1023..1023 (10 bits), as any 8-bit encoder gives them. A damaged or crafted progressive file can hold more, and
// libjpeg's encoder does not check: it would write a stream that decodes to other pixels. Also false when the
// arrays cannot be read.
bool GuardedCoefficientsInRange(j_decompress_ptr info, jvirt_barray_ptr* coefficients)
{
    if (setjmp(Errors(info)->jump) != 0) {
        return false;
    }
    for (int c = 0; c < info->num_components; ++c) {
        const jpeg_component_info* component = &info->comp_info[c];
        for (JDIMENSION row = 0; row < component->height_in_blocks; ++row) {
            JBLOCKARRAY blocks =
                info->mem->access_virt_barray(reinterpret_cast<j_common_ptr>(info), coefficients[c], row, 1, FALSE);
            int lowestDc = 0;
            int highestDc = 0;
            int largestAc = 0;
            for (JDIMENSION x = 0; x < component->width_in_blocks; ++x) {
                const JCOEF* block = blocks[0][x];
                lowestDc = std::min<int>(lowestDc, block[0]);
                highestDc = std::max<int>(highestDc, block[0]);
                for (int k = 1; k < DCTSIZE2; ++k) {
                    largestAc = std::max(largestAc, std::abs(int(block[k])));
                }
            }
            if (lowestDc < -1024 || highestDc > 1023 || largestAc > 1023) {
                return false;
            }
        }
    }
    return true;
}

// Writes the source's coefficients as a sequential file through the target's destination. The target shares the
// source's error manager, so that this one jump covers both, whichever reports the error.
bool GuardedWriteCoefficients(j_decompress_ptr source, jvirt_barray_ptr* coefficients, j_compress_ptr target,
                              jpeg_destination_mgr* destination)
{
    if (setjmp(Errors(source)->jump) != 0) {
        return false;
    }
    target->err = source->err;
    jpeg_create_compress(target);
    jpeg_copy_critical_parameters(source, target);
    target->dest = destination;
    jpeg_write_coefficients(target, coefficients);
    jpeg_finish_compress(target);
    return true;
}

// Where a rewritten file goes: a buffer of our own, grown by half as the compressor fills it. Growing with
// realloc keeps libjpeg's jump free of C++ objects.
struct GrowingDestination
{
    jpeg_destination_mgr base{}; // first member: libjpeg hands back a pointer to it
    unsigned char* data = nullptr;
    size_t capacity = 0;

    GrowingDestination() = default;
    GrowingDestination(const GrowingDestination&) = delete;
    GrowingDestination& operator=(const GrowingDestination&) = delete;
    ~GrowingDestination() { std::free(data); }

    size_t Written() const { return capacity - base.free_in_buffer; }

    static GrowingDestination* Of(j_compress_ptr info) { return reinterpret_cast<GrowingDestination*>(info->dest); }
    static void Init(j_compress_ptr info)
    {
        GrowingDestination* self = Of(info);
        self->base.next_output_byte = self->data;
        self->base.free_in_buffer = self->capacity;
    }
    static boolean Grow(j_compress_ptr info)
    {
        GrowingDestination* self = Of(info);
        const size_t grown = self->capacity + self->capacity / 2 + 4096;
        auto* data = static_cast<unsigned char*>(std::realloc(self->data, grown));
        if (data == nullptr) {
            info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
        }
        self->base.next_output_byte = data + self->capacity;
        self->base.free_in_buffer = grown - self->capacity;
        self->data = data;
        self->capacity = grown;
        return TRUE;
    }
    static void Term(j_compress_ptr) {}
};

// Where the compressed bytes come from: a file by path, or bytes in memory.
struct Source
{
    const QString* path = nullptr;
    const QByteArray* data = nullptr;
};

// One decompression with its file; destroys both in every case.
class Decompressor
{
public:
    Decompressor()
    {
        m_info.err = jpeg_std_error(&m_errors.base);
        m_errors.base.error_exit = ErrorExit;
        m_errors.base.emit_message = EmitMessage;
        m_errors.base.output_message = OutputMessage;
    }
    ~Decompressor()
    {
        jpeg_destroy_decompress(&m_info); // a no-op when creation never happened
        if (m_file != nullptr) {
            std::fclose(m_file);
        }
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // Opens the source and reads the header. False when the file cannot be opened or the header is invalid.
    bool Open(const Source& source)
    {
        if (source.path != nullptr) {
            m_file = FileAccess::OpenRegularStream(*source.path);
            if (m_file == nullptr) {
                return false;
            }
            // libjpeg asks for 4 KiB at a time; a larger stream buffer reads a large photo in a few system
            // calls instead of thousands.
            m_buffer.resize(FileBufferSize);
            std::setvbuf(m_file, m_buffer.data(), _IOFBF, m_buffer.size());
            return GuardedOpen(&m_info, m_file, nullptr, 0);
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(source.data->constData());
        return GuardedOpen(&m_info, nullptr, bytes, static_cast<unsigned long>(source.data->size()));
    }

    j_decompress_ptr Info() { return &m_info; }
    QSize PictureSize() const { return QSize(int(m_info.image_width), int(m_info.image_height)); }
    qint64 PixelCount() const { return qint64(m_info.image_width) * qint64(m_info.image_height); }

    // The open file's size in bytes (0 when reading from memory or when it cannot be told).
    qint64 FileBytes() const
    {
        struct stat status;
        if (m_file == nullptr || fstat(fileno(m_file), &status) != 0) {
            return 0;
        }
        return qint64(status.st_size);
    }

    // Applies the rules of JpegDecoder.h to the header just read, for a source of sourceBytes bytes: TooLarge for
    // a picture its file cannot hold or that needs more than MaxDecoderMemory; otherwise Ok, with libjpeg's memory
    // limited to what the picture needs and its scans to MaxScans.
    Status ApplyLimits(qint64 sourceBytes)
    {
        qint64 blocks = 0;
        qint64 arrayBytes = 0;
        for (int c = 0; c < m_info.num_components; ++c) {
            const jpeg_component_info& component = m_info.comp_info[c];
            blocks += qint64(component.width_in_blocks) * component.height_in_blocks;
            // As libjpeg asks for them: whole MCUs of the component.
            arrayBytes += RoundUp(component.width_in_blocks, component.h_samp_factor) *
                          RoundUp(component.height_in_blocks, component.v_samp_factor) * qint64(sizeof(JBLOCK));
        }
        if (blocks > BlocksPerFileByte * sourceBytes) {
            return Status::TooLarge;
        }
        const bool wholeArrays = MultiScan();
        const qint64 needed = (wholeArrays ? arrayBytes : 0) + RowBufferBytes(m_info.image_width);
        if (needed > MaxDecoderMemory) {
            return Status::TooLarge;
        }
        m_info.mem->max_memory_to_use = long(needed);
        m_progress.progress_monitor = LimitScans;
        m_info.progress = &m_progress;
        return Status::Ok;
    }

    // Whether the header just read announces several scans: libjpeg's own test (jpeg_has_multiple_scans), made
    // from the header's fields.
    bool MultiScan() const { return m_info.progressive_mode || m_info.comps_in_scan < m_info.num_components; }

    // Reads every scan's coefficients and writes them as a sequential file into *sequential (see
    // RewriteSequential). The limits must have been applied.
    bool RewriteSequential(qint64 sourceBytes, QByteArray* sequential)
    {
        const J_COLOR_SPACE colours = m_info.jpeg_color_space;
        if (!MultiScan() || (colours != JCS_GRAYSCALE && colours != JCS_YCbCr && colours != JCS_RGB)) {
            return false;
        }
        jvirt_barray_ptr* coefficients = GuardedReadCoefficients(&m_info);
        if (coefficients == nullptr || !CoefficientsComplete() || !GuardedCoefficientsInRange(&m_info, coefficients)) {
            return false;
        }
        GrowingDestination destination;
        // A sequential file with the standard tables is about as large as the progressive one, a little larger.
        destination.capacity = size_t(sourceBytes + sourceBytes / 4 + 4096);
        destination.data = static_cast<unsigned char*>(std::malloc(destination.capacity));
        if (destination.data == nullptr) {
            return false;
        }
        destination.base.init_destination = GrowingDestination::Init;
        destination.base.empty_output_buffer = GrowingDestination::Grow;
        destination.base.term_destination = GrowingDestination::Term;
        jpeg_compress_struct writer{};
        const bool written = GuardedWriteCoefficients(&m_info, coefficients, &writer, &destination.base);
        jpeg_destroy_compress(&writer);
        // The coefficient arrays go before the rewritten file is copied out.
        jpeg_destroy_decompress(&m_info);
        if (written) {
            *sequential = QByteArray(reinterpret_cast<const char*>(destination.data), qsizetype(destination.Written()));
        }
        return written;
    }

    // CMYK and YCCK files decode to CMYK, converted by us; everything else straight to Format_RGB32's byte
    // order, with the fourth byte set to 0xFF by libjpeg.
    void ChooseOutput()
    {
        m_cmyk = m_info.jpeg_color_space == JCS_CMYK || m_info.jpeg_color_space == JCS_YCCK;
        // Adobe applications store CMYK inverted, and say so with their marker; YCCK only exists with it.
        m_invertedCmyk = m_info.saw_Adobe_marker || m_info.jpeg_color_space == JCS_YCCK;
        // Smooth upsampling is libjpeg's default, set again here because the sampled decode depends on it:
        // with it, the rows read after jpeg_skip_scanlines equal those of a full decode byte for byte; with
        // the merged upsampler that libjpeg uses for 4:2:0 when it is off, they do not (libjpeg-turbo 2.1).
        m_info.do_fancy_upsampling = TRUE;
        if (m_cmyk) {
            m_info.out_color_space = JCS_CMYK;
        } else {
            m_info.out_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
        }
    }

    // Turns a decoded row of count pixels into Format_RGB32 pixels in place.
    void ToRgb32(uchar* row, int count) const
    {
        if (!m_cmyk) {
            return;
        }
        for (int i = 0; i < count; ++i) {
            uchar* p = row + 4 * i;
            int c = p[0];
            int m = p[1];
            int y = p[2];
            int k = p[3];
            if (!m_invertedCmyk) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            const QRgb rgb = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
            std::memcpy(p, &rgb, sizeof rgb);
        }
    }

private:
    static constexpr size_t FileBufferSize = 64 * 1024;

    // Whether every coefficient of every component was received whole, once all scans are read. libjpeg marks
    // one never received with -1 and one still missing refinement bits with their count; either makes it smooth
    // the blocks as it decodes.
    bool CoefficientsComplete() const
    {
        if (m_info.coef_bits == nullptr) {
            return true; // a sequential multi-scan file: no block smoothing
        }
        for (int c = 0; c < m_info.num_components; ++c) {
            const int* bits = m_info.coef_bits[c];
            if (std::any_of(bits, bits + DCTSIZE2, [](int b) { return b != 0; })) {
                return false;
            }
        }
        return true;
    }

    jpeg_decompress_struct m_info{};
    ErrorManager m_errors{};
    jpeg_progress_mgr m_progress{};
    // The file's stream buffer; it outlives the stream, which is closed in the destructor's body.
    std::vector<char> m_buffer;
    FILE* m_file = nullptr;
    bool m_cmyk = false;
    bool m_invertedCmyk = false;
};

// Decodes the whole (possibly scaled) output into a new image.
Status DecodeWhole(Decompressor& decoder, QImage* image)
{
    j_decompress_ptr info = decoder.Info();
    decoder.ChooseOutput();
    if (!GuardedStart(info)) {
        return Status::DataFailed;
    }
    QImage result(int(info->output_width), int(info->output_height), QImage::Format_RGB32);
    if (result.isNull()) {
        return Status::DataFailed;
    }
    while (info->output_scanline < info->output_height) {
        uchar* line = result.scanLine(int(info->output_scanline));
        if (!GuardedReadRow(info, line)) {
            return Status::DataFailed;
        }
        decoder.ToRgb32(line, result.width());
    }
    if (image != nullptr) {
        *image = std::move(result);
    }
    return Status::Ok;
}

// The size in bytes of what is decoded.
qint64 SourceBytes(const Source& source, const Decompressor& decoder)
{
    return source.data != nullptr ? qint64(source.data->size()) : decoder.FileBytes();
}

// Opens the source for a decode of the whole picture: reads the header, reports the size and applies the limits.
Status OpenWhole(Decompressor& decoder, const Source& source, QSize* size)
{
    if (!decoder.Open(source)) {
        return Status::HeaderFailed;
    }
    if (size != nullptr) {
        *size = decoder.PictureSize();
    }
    if (decoder.PixelCount() > MaxFullPixels) {
        return Status::TooLarge;
    }
    return decoder.ApplyLimits(SourceBytes(source, decoder));
}

Status DecodeFullFrom(const Source& source, QImage* image, QSize* size)
{
    Decompressor decoder;
    const Status opened = OpenWhole(decoder, source, size);
    if (opened != Status::Ok) {
        return opened;
    }
    return DecodeWhole(decoder, image);
}

// The smallest N in 1..8 whose N/8 output (rounded up, as libjpeg does) reaches the requested size.
int ChooseScale(qint64 width, qint64 height, int minWidth, int minHeight)
{
    for (int n = 1; n < 8; ++n) {
        if ((width * n + 7) / 8 >= minWidth && (height * n + 7) / 8 >= minHeight) {
            return n;
        }
    }
    return 8;
}

Status DecodeScaledFrom(const Source& source, int minWidth, int minHeight, QImage* image, QSize* fullSize)
{
    Decompressor decoder;
    const Status opened = OpenWhole(decoder, source, fullSize);
    if (opened != Status::Ok) {
        return opened;
    }
    j_decompress_ptr info = decoder.Info();
    info->scale_num = unsigned(ChooseScale(info->image_width, info->image_height, minWidth, minHeight));
    info->scale_denom = 8;
    return DecodeWhole(decoder, image);
}

// The part [first, last) of 0..count whose positions offset + index fall inside 0..limit.
void VisibleRange(qint64 offset, qint64 count, qint64 limit, qint64* first, qint64* last)
{
    *first = std::clamp<qint64>(-offset, 0, count);
    *last = std::clamp<qint64>(limit - offset, *first, count);
}

// Whether a target's arguments agree with each other (the picture's bounds are checked once its header is read).
bool ValidTarget(const SampledTarget& target)
{
    if (target.image == nullptr) {
        return false;
    }
    const QImage::Format format = target.image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        return false;
    }
    // Widths from the corners in 64 bits: QRect::width() can overflow for extreme rectangles.
    const qint64 rectWidth = qint64(target.rect.right()) - target.rect.left() + 1;
    const qint64 rectHeight = qint64(target.rect.bottom()) - target.rect.top() + 1;
    if (rectWidth < 0 || rectHeight < 0 || target.sourceColumns.size() != rectWidth ||
        target.sourceRows.size() != rectHeight) {
        return false;
    }
    return std::is_sorted(target.sourceRows.cbegin(), target.sourceRows.cend());
}

// One target's share of a sampled decode: the part of its rectangle inside its image, and the next of its rows
// to write.
struct TargetPass
{
    const SampledTarget* target = nullptr;
    qint64 firstColumn = 0;
    qint64 lastColumn = 0;
    qint64 nextRow = 0;
    qint64 lastRow = 0;

    bool Done() const { return nextRow >= lastRow; }
    int WantedRow() const { return target->sourceRows[nextRow]; }

    // Writes the target rows that sample picture row pictureRow, decoded into row (whose first pixel is picture
    // column xOffset).
    void Write(int pictureRow, const QRgb* row, JDIMENSION xOffset)
    {
        QImage& image = *target->image;
        const int left = target->rect.left();
        const int top = target->rect.top();
        const int* columns = target->sourceColumns.constData();
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(top + nextRow)));
        for (qint64 i = firstColumn; i < lastColumn; ++i) {
            line[left + i] = row[size_t(columns[i]) - xOffset];
        }
        // Further target rows from the same picture row (enlarging) copy the one just written.
        const size_t visibleBytes = size_t(lastColumn - firstColumn) * sizeof(QRgb);
        for (++nextRow; !Done() && WantedRow() == pictureRow; ++nextRow) {
            const auto* above = reinterpret_cast<const QRgb*>(image.constScanLine(int(top + nextRow - 1)));
            auto* next = reinterpret_cast<QRgb*>(image.scanLine(int(top + nextRow)));
            std::memcpy(next + left + firstColumn, above + left + firstColumn, visibleBytes);
        }
    }
};

Status DecodeSampledFrom(const Source& source, const QList<SampledTarget>& targets, QSize* size)
{
    if (!std::all_of(targets.cbegin(), targets.cend(), ValidTarget)) {
        return Status::InvalidArguments;
    }

    Decompressor decoder;
    if (!decoder.Open(source)) {
        return Status::HeaderFailed;
    }
    const QSize picture = decoder.PictureSize();
    if (size != nullptr) {
        *size = picture;
    }
    const auto outside = [](const QVector<int>& values, int limit) {
        return std::any_of(values.cbegin(), values.cend(), [limit](int v) { return v < 0 || v >= limit; });
    };
    for (const SampledTarget& target : targets) {
        if (outside(target.sourceColumns, picture.width()) || outside(target.sourceRows, picture.height())) {
            return Status::InvalidArguments;
        }
    }
    const Status limits = decoder.ApplyLimits(SourceBytes(source, decoder));
    if (limits != Status::Ok) {
        return limits;
    }

    // The visible part of each target, and the picture columns they use together.
    std::vector<TargetPass> passes;
    qint64 minColumn = picture.width();
    qint64 maxColumn = -1;
    for (const SampledTarget& target : targets) {
        TargetPass pass;
        pass.target = &target;
        VisibleRange(target.rect.left(), target.sourceColumns.size(), target.image->width(), &pass.firstColumn,
                     &pass.lastColumn);
        VisibleRange(target.rect.top(), target.sourceRows.size(), target.image->height(), &pass.nextRow, &pass.lastRow);
        if (pass.firstColumn >= pass.lastColumn || pass.Done()) {
            continue; // nothing of this rectangle lies in its target
        }
        const auto [least, most] = std::minmax_element(target.sourceColumns.cbegin() + pass.firstColumn,
                                                       target.sourceColumns.cbegin() + pass.lastColumn);
        minColumn = std::min<qint64>(minColumn, *least);
        maxColumn = std::max<qint64>(maxColumn, *most);
        passes.push_back(pass);
    }
    if (passes.empty()) {
        return Status::Ok;
    }

    j_decompress_ptr info = decoder.Info();
    decoder.ChooseOutput();
    if (!GuardedStart(info)) {
        return Status::DataFailed;
    }

    // Decode only the columns used. libjpeg moves the left edge to a block boundary, and smooth upsampling
    // treats the edges of the cropped band like the picture's edges, which changes the edge pixels; a
    // margin of one block column (an iMCU) on each side keeps every used pixel identical to a full decode.
    JDIMENSION xOffset = 0;
    const int margin = info->max_h_samp_factor * info->min_DCT_scaled_size;
    const qint64 cropLeft = std::max<qint64>(0, minColumn - margin);
    const qint64 cropRight = std::min<qint64>(picture.width(), maxColumn + 1 + margin);
    if (cropRight - cropLeft < picture.width()) {
        xOffset = JDIMENSION(cropLeft);
        JDIMENSION cropWidth = JDIMENSION(cropRight - cropLeft);
        if (!GuardedCrop(info, &xOffset, &cropWidth)) {
            return Status::DataFailed;
        }
    }

    // The picture rows are decoded in order, each once, skipping those no target samples.
    const bool wholeArrays = decoder.MultiScan();
    std::vector<QRgb> row(info->output_width);
    auto* rowBytes = reinterpret_cast<JSAMPLE*>(row.data());
    for (;;) {
        int wanted = picture.height();
        for (const TargetPass& pass : passes) {
            if (!pass.Done()) {
                wanted = std::min(wanted, pass.WantedRow());
            }
        }
        if (wanted == picture.height()) {
            return Status::Ok;
        }
        const JDIMENSION skip = JDIMENSION(wanted) - info->output_scanline;
        if (skip > 0 && !(wholeArrays ? GuardedReadRows(info, skip, rowBytes) : GuardedSkipRows(info, skip))) {
            return Status::DataFailed;
        }
        if (!GuardedReadRow(info, rowBytes)) {
            return Status::DataFailed;
        }
        decoder.ToRgb32(rowBytes, int(row.size()));
        for (TargetPass& pass : passes) {
            if (!pass.Done() && pass.WantedRow() == wanted) {
                pass.Write(wanted, row.data(), xOffset);
            }
        }
    }
}

} // namespace

bool ReadHeader(const QString& path, QSize* size, bool* multiScan)
{
    Decompressor decoder;
    if (!decoder.Open(Source{&path, nullptr})) {
        return false;
    }
    if (size != nullptr) {
        *size = decoder.PictureSize();
    }
    if (multiScan != nullptr) {
        *multiScan = decoder.MultiScan();
    }
    return true;
}

bool RewriteSequential(const QString& path, QByteArray* sequential)
{
    Decompressor decoder;
    const Source source{&path, nullptr};
    if (!decoder.Open(source)) {
        return false;
    }
    const qint64 sourceBytes = SourceBytes(source, decoder);
    return decoder.ApplyLimits(sourceBytes) == Status::Ok && decoder.RewriteSequential(sourceBytes, sequential);
}

bool ReadHeader(const QByteArray& data, QSize* size)
{
    Decompressor decoder;
    if (!decoder.Open(Source{nullptr, &data})) {
        return false;
    }
    if (size != nullptr) {
        *size = decoder.PictureSize();
    }
    return true;
}

Status CheckFull(const QString& path, QSize* size)
{
    Decompressor decoder;
    return OpenWhole(decoder, Source{&path, nullptr}, size);
}

Status DecodeFull(const QString& path, QImage* image, QSize* size)
{
    return DecodeFullFrom(Source{&path, nullptr}, image, size);
}

Status DecodeFull(const QByteArray& data, QImage* image, QSize* size)
{
    return DecodeFullFrom(Source{nullptr, &data}, image, size);
}

Status DecodeScaled(const QString& path, int minWidth, int minHeight, QImage* image, QSize* fullSize)
{
    return DecodeScaledFrom(Source{&path, nullptr}, minWidth, minHeight, image, fullSize);
}

Status DecodeScaled(const QByteArray& data, int minWidth, int minHeight, QImage* image, QSize* fullSize)
{
    return DecodeScaledFrom(Source{nullptr, &data}, minWidth, minHeight, image, fullSize);
}

Status DecodeSampled(const QString& path, QImage& target, const QRect& rect, const QVector<int>& sourceColumns,
                     const QVector<int>& sourceRows, QSize* size)
{
    return DecodeSampledFrom(Source{&path, nullptr}, {SampledTarget{&target, rect, sourceColumns, sourceRows}}, size);
}

Status DecodeSampled(const QByteArray& data, QImage& target, const QRect& rect, const QVector<int>& sourceColumns,
                     const QVector<int>& sourceRows, QSize* size)
{
    return DecodeSampledFrom(Source{nullptr, &data}, {SampledTarget{&target, rect, sourceColumns, sourceRows}}, size);
}

Status DecodeSampledEach(const QString& path, const QList<SampledTarget>& targets, QSize* size)
{
    return DecodeSampledFrom(Source{&path, nullptr}, targets, size);
}

Status DecodeSampledEach(const QByteArray& data, const QList<SampledTarget>& targets, QSize* size)
{
    return DecodeSampledFrom(Source{nullptr, &data}, targets, size);
}

} // namespace JpegDecoder
