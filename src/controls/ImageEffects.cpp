/*
 * Chooses a decoder from the file name's extension and fills a bitmap with the picture. The
 * content plays no part in the choice: "PLAGE.JPG" goes to the JPEG decoder whatever it holds, and
 * "plage.png" is refused unopened.
 */
#include "ImageEffects.h"

#include "platform/BmpReader.h"
#include "platform/JpegDecoder.h"
#include "platform/Paths.h"

namespace ImageEffects {

PictureKind KindOf(const QString& fileName)
{
    const QString ext = Paths::ExtractFileExt(fileName);
    if (ext.compare(QLatin1String(".bmp"), Qt::CaseInsensitive) == 0)
        return PictureKind::Bmp;
    if (ext.compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0 ||
        ext.compare(QLatin1String(".jpeg"), Qt::CaseInsensitive) == 0)
        return PictureKind::Jpeg;
    return PictureKind::None;
}

} // namespace ImageEffects

// False does not mean the target is unchanged: a JPEG whose data fails leaves it resized, so
// callers must not go on using its old pixels. An unknown extension or another JPEG failure leaves
// it untouched.
bool LoadImageToBitmap(const QString& fileName, Bitmap& target)
{
    switch (ImageEffects::KindOf(fileName)) {
    case ImageEffects::PictureKind::None:
        return false;
    case ImageEffects::PictureKind::Bmp:
        return BmpReader::LoadFromFile(fileName, target);
    case ImageEffects::PictureKind::Jpeg:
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
