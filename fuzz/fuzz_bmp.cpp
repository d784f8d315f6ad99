// Bitmap files come from anywhere: every byte sequence must be read or refused cleanly, and a refusal must
// leave the caller's bitmap exactly as it was. The sampling decoder, which reads straight into a small target,
// must give exactly the whole decode's pixels sampled the same way, and refuse what the whole decode refuses.
#include "FuzzTemp.h"
#include "imaging/BmpReader.h"
#include "imaging/NearestStretch.h"

#include <cstddef>
#include <cstdint>

namespace {

// A thumbnail-sized sampling, partly outside the target so the cut is exercised too.
const QSize TargetSize(24, 16);
const QRect SampledRect(-3, 2, 29, 17);

QImage GreyTarget()
{
    QImage target(TargetSize, QImage::Format_RGB32);
    target.fill(0xff808080);
    return target;
}

void CheckSampled(const QByteArray& bytes, const QString& path, const QImage& whole)
{
    const QVector<int> columns = NearestStretch::SourceIndexes(SampledRect.width(), whole.width());
    const QVector<int> rows = NearestStretch::SourceIndexes(SampledRect.height(), whole.height());
    QImage expected = GreyTarget();
    for (int j = 0; j < rows.size(); ++j)
        for (int i = 0; i < columns.size(); ++i) {
            const QPoint at(SampledRect.x() + i, SampledRect.y() + j);
            if (expected.rect().contains(at))
                expected.setPixel(at, whole.pixel(columns[i], rows[j]));
        }
    for (const bool fromFile : {false, true}) {
        QImage target = GreyTarget();
        QSize size;
        const BmpReader::Status status =
            fromFile ? BmpReader::DecodeSampled(path, target, SampledRect, columns, rows, &size)
                     : BmpReader::DecodeSampled(bytes, target, SampledRect, columns, rows, &size);
        if (status != BmpReader::Status::Ok)
            FuzzTemp::Fail("the sampling decoder refused a bitmap the whole decode reads");
        if (size != whole.size())
            FuzzTemp::Fail("the sampling decoder reports another size than the whole decode");
        if (target != expected)
            FuzzTemp::Fail("the sampled pixels differ from the whole decode sampled");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    Bitmap target;
    target.SetSize(3, 2);
    target.SetPixelFormat(PixelFormat::Bits4);
    target.Image().fill(0x00123456);
    const QImage before = target.Image().copy();

    if (BmpReader::LoadFromData(bytes, target)) {
        if (target.Width() < 0 || target.Height() < 0 ||
            target.Width() * qint64(target.Height()) > BmpReader::MaxPixels)
            FuzzTemp::Fail("a bitmap read with an impossible size");
        if (!target.IsEmpty() && target.Image().size() != QSize(target.Width(), target.Height()))
            FuzzTemp::Fail("pixels and size disagree");
        // The header alone gives the same answer and the same size.
        const QString path = FuzzTemp::WriteFile(QStringLiteral("picture.bmp"), bytes);
        int width = -1;
        int height = -1;
        PixelFormat format = PixelFormat::Device;
        if (!BmpReader::ReadHeader(path, width, height, format) || width != target.Width() ||
            height != target.Height() || format != target.Format())
            FuzzTemp::Fail("the header disagrees with the picture read");
        if (!target.IsEmpty())
            CheckSampled(bytes, path, target.Image());
    } else if (target.Width() != 3 || target.Height() != 2 || target.Format() != PixelFormat::Bits4 ||
               target.Image() != before) {
        FuzzTemp::Fail("a refused bitmap changed the target");
    } else {
        QImage sampled = GreyTarget();
        const QVector<int> zeros(SampledRect.width(), 0);
        if (BmpReader::DecodeSampled(bytes, sampled, SampledRect, zeros, QVector<int>(SampledRect.height(), 0)) !=
                BmpReader::Status::HeaderFailed ||
            sampled != GreyTarget())
            FuzzTemp::Fail("the sampling decoder did not refuse a bitmap the whole decode refuses");
    }
    return 0;
}
