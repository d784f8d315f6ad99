#include "LoadImageToBitmap.h"

#include "imaging/BmpReader.h"
#include "imaging/JpegDecoder.h"
#include "imaging/PictureKind.h"

bool LoadImageToBitmap(const QString& fileName, Bitmap& target)
{
    switch (PictureKindOf(fileName)) {
    case PictureKind::None:
        return false;
    case PictureKind::Bmp:
        return BmpReader::LoadFromFile(fileName, target);
    case PictureKind::Jpeg:
        break;
    }
    QImage image;
    QSize size;
    switch (JpegDecoder::DecodeFull(fileName, &image, &size)) {
    case JpegDecoder::Status::Ok:
        target.Assign(std::move(image), PixelFormat::Bits24);
        return true;
    case JpegDecoder::Status::DataFailed:
        // The header was read: the target already has the picture's size and depth, its pixels are undefined.
        target.SetSize(size.width(), size.height());
        target.SetPixelFormat(PixelFormat::Bits24);
        return false;
    default:
        return false;
    }
}
