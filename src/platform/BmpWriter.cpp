/*
 * Builds a complete 32-bit uncompressed bitmap in memory, then hands it to QSaveFile in one write.
 * Encode32 reports failure as an empty array, which SaveToFile turns into false before it opens
 * anything. Put16 and Put32 store the low byte first and advance the caller's pointer, so the
 * header calls must stay in file order.
 */
#include "BmpWriter.h"

#include <QSaveFile>

#include <limits>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;

void Put16(uchar*& p, quint16 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
    p += 2;
}

void Put32(uchar*& p, quint32 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
    p[2] = uchar(v >> 16);
    p[3] = uchar(v >> 24);
    p += 4;
}

} // namespace

namespace BmpWriter {

QByteArray Encode32(const QImage& image)
{
    if (image.isNull())
        return {};
    const qint64 width = image.width();
    const qint64 height = image.height();
    // 32-bit rows need no padding.
    const qint64 imageSize = width * 4 * height;
    // Computed in 64 bits so that the limit test sees the true size: 23170 x 23170 pixels fit,
    // 23171 x 23171 do not.
    const qint64 fileSize = FileHeaderSize + InfoHeaderSize + imageSize;
    if (fileSize > std::numeric_limits<qint32>::max())
        return {};
    const QImage source = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        return {};

    // The buffer starts uninitialized, so the code below must fill it exactly: 14 + 40 header
    // bytes, then four per pixel.
    QByteArray bytes(fileSize, Qt::Uninitialized);
    auto* p = reinterpret_cast<uchar*>(bytes.data());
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
    Put32(p, quint32(imageSize));
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, 0);
    // Rows from the bottom up.
    for (qint64 y = height - 1; y >= 0; --y) {
        // Reading the row as QRgb relies on the conversion to Format_RGB32 above.
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            *p++ = uchar(qBlue(row[x]));
            *p++ = uchar(qGreen(row[x]));
            *p++ = uchar(qRed(row[x]));
            *p++ = 0;
        }
    }
    return bytes;
}

bool SaveToFile(const QImage& image, const QString& path)
{
    const QByteArray bytes = Encode32(image);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace BmpWriter
