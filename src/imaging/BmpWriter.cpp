#include "BmpWriter.h"

#include "platform/AtomicWrite.h"

#include <QBuffer>
#include <QIODevice>
#include <QSaveFile>
#include <QThreadPool>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
// Rows are handed to the device in chunks of about this many bytes: few calls, and a buffer small enough to
// stay in the cache and never cost a fresh allocation of note.
constexpr qint64 ChunkBytes = 64 * 1024;

void Put16(uchar*& p, quint16 v)
{
    qToLittleEndian(v, p);
    p += 2;
}

void Put32(uchar*& p, quint32 v)
{
    qToLittleEndian(v, p);
    p += 4;
}

bool WriteAll(QIODevice& device, const uchar* data, qint64 size)
{
    return device.write(reinterpret_cast<const char*>(data), size) == size;
}

} // namespace

namespace BmpWriter {

qint64 FileSize32(QSize size)
{
    if (size.isEmpty())
        return 0;
    // 32-bit rows need no padding.
    const qint64 fileSize = FileHeaderSize + InfoHeaderSize + qint64(size.width()) * 4 * size.height();
    return fileSize > std::numeric_limits<qint32>::max() ? 0 : fileSize;
}

bool Write32(const QImage& image, QIODevice& device)
{
    if (image.isNull())
        return false;
    const qint64 fileSize = FileSize32(image.size());
    if (fileSize == 0)
        return false;
    const int width = image.width();
    const int height = image.height();
    // Only other formats pay for a converted copy; the wallpaper is already Format_RGB32.
    const QImage source = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        return false;

    uchar header[FileHeaderSize + InfoHeaderSize];
    uchar* p = header;
    // File header.
    *p++ = 'B';
    *p++ = 'M';
    Put32(p, quint32(fileSize));
    Put16(p, 0);
    Put16(p, 0);
    Put32(p, FileHeaderSize + InfoHeaderSize);
    // Information header: positive height (bottom-up), 1 plane, 32 bits, BI_RGB, no preferred resolution.
    Put32(p, InfoHeaderSize);
    Put32(p, quint32(width));
    Put32(p, quint32(height));
    Put16(p, 1);
    Put16(p, 32);
    Put32(p, 0);
    Put32(p, quint32(fileSize - FileHeaderSize - InfoHeaderSize));
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, 0);
    if (!WriteAll(device, header, sizeof header))
        return false;

    // Rows from the bottom up, each pixel blue, green, red, 0: Format_RGB32's 0xffRRGGBB with the top byte
    // cleared, stored little-endian.
    const int rowsPerChunk = int(std::clamp<qint64>(ChunkBytes / (qint64(width) * 4), 1, height));
    std::vector<quint32> chunk(size_t(width) * size_t(rowsPerChunk));
    int filled = 0;
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        quint32* out = chunk.data() + size_t(filled) * size_t(width);
        for (int x = 0; x < width; ++x)
            out[x] = qToLittleEndian(quint32(row[x] & 0x00FFFFFFu));
        if (++filled == rowsPerChunk || y == 0) {
            if (!WriteAll(device, reinterpret_cast<const uchar*>(chunk.data()), qint64(filled) * width * 4))
                return false;
            filled = 0;
        }
    }
    return true;
}

QByteArray Encode32(const QImage& image)
{
    const qint64 fileSize = image.isNull() ? 0 : FileSize32(image.size());
    if (fileSize == 0)
        return {};
    QByteArray bytes;
    bytes.reserve(fileSize);
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !Write32(image, buffer))
        return {};
    buffer.close();
    return bytes;
}

PendingSave::PendingSave(std::unique_ptr<QSaveFile> file, QThreadPool& committer) : m_file(std::move(file))
{
    // The file object is only touched by the committing thread until the commit's result is taken.
    auto committed = std::make_shared<std::promise<bool>>();
    m_committed = committed->get_future();
    QSaveFile* target = m_file.get();
    committer.start([target, committed] { committed->set_value(AtomicWrite::Commit(*target)); });
}

PendingSave::~PendingSave()
{
    Finish();
}

bool PendingSave::Finish()
{
    if (!m_finished) {
        m_result = m_committed.get();
        m_finished = true;
    }
    return m_result;
}

namespace {

// Opens the temporary file beside path and writes every byte of the image to it. Null when that fails; the old
// file then stays whole and no temporary file is left.
std::unique_ptr<QSaveFile> WriteTemporary(const QImage& image, const QString& path)
{
    if (image.isNull() || FileSize32(image.size()) == 0)
        return nullptr;
    // The rows go to the file in pieces larger than QSaveFile's buffer, so a write that fails on a full disk is
    // seen at once; a small picture fits the buffer whole, and its failure shows only in the flush below.
    auto file = std::make_unique<QSaveFile>(path);
    if (!AtomicWrite::Open(*file))
        return nullptr;
    if (!Write32(image, *file) || !file->flush() || file->error() != QFileDevice::NoError) {
        // Removes the temporary file; the old one stays.
        file->cancelWriting();
        AtomicWrite::Commit(*file);
        return nullptr;
    }
    return file;
}

} // namespace

std::unique_ptr<PendingSave> StartSave(const QImage& image, const QString& path, QThreadPool& committer)
{
    std::unique_ptr<QSaveFile> file = WriteTemporary(image, path);
    if (!file)
        return nullptr;
    return std::make_unique<PendingSave>(std::move(file), committer);
}

bool SaveToFile(const QImage& image, const QString& path)
{
    const std::unique_ptr<QSaveFile> file = WriteTemporary(image, path);
    return file && AtomicWrite::Commit(*file);
}

} // namespace BmpWriter
