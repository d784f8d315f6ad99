// JPEG files come from anywhere: the decoder must turn every damaged file into a failure result, through the
// picture loader the program uses and through the sampling decoder that reads straight into a small target; a
// progressive file rewritten as a sequential one must decode to the same pixels.
#include "FuzzTemp.h"
#include "imaging/JpegDecoder.h"
#include "imaging/LoadImageToBitmap.h"
#include "imaging/NearestStretch.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    Bitmap bitmap;
    bitmap.SetSize(2, 2);
    const QString path = FuzzTemp::WriteFile(QStringLiteral("picture.jpg"), bytes);
    LoadImageToBitmap(path, bitmap);

    // A file rewritten as a sequential one decodes to exactly the pixels of the file itself.
    QByteArray sequential;
    QImage original;
    if (JpegDecoder::RewriteSequential(path, &sequential) &&
        JpegDecoder::DecodeFull(bytes, &original) == JpegDecoder::Status::Ok) {
        QImage again;
        if (JpegDecoder::DecodeFull(sequential, &again) != JpegDecoder::Status::Ok || again != original)
            FuzzTemp::Fail("the rewritten sequential file decodes to other pixels than the file");
    }

    QSize pictureSize;
    if (!JpegDecoder::ReadHeader(bytes, &pictureSize) || pictureSize.isEmpty())
        return 0;

    // A thumbnail-sized sampling, partly outside the target so the cut is exercised too.
    QImage target(24, 16, QImage::Format_RGB32);
    target.fill(0xff808080);
    const QRect rect(-3, 2, 29, 17);
    const QVector<int> columns = NearestStretch::SourceIndexes(rect.width(), pictureSize.width());
    const QVector<int> rows = NearestStretch::SourceIndexes(rect.height(), pictureSize.height());
    QSize sampledSize;
    const JpegDecoder::Status status = JpegDecoder::DecodeSampled(bytes, target, rect, columns, rows, &sampledSize);
    if (status == JpegDecoder::Status::InvalidArguments)
        FuzzTemp::Fail("columns and rows made from the header's size were refused");
    if (status != JpegDecoder::Status::HeaderFailed && sampledSize != pictureSize)
        FuzzTemp::Fail("the sampling decoder reports another size than the header");
    if (target.size() != QSize(24, 16) || target.format() != QImage::Format_RGB32)
        FuzzTemp::Fail("the target changed shape");
    return 0;
}
