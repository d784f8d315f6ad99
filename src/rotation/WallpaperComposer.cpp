/*
 * Turns a picture file into a screen-sized RGB32 image, with the decoder chosen by what
 * ImageEffects::KindOf makes of the path. Both branches start from blackScreen and hand the
 * rectangle from PlacedRect to the drawing code, so the black bars are simply the pixels outside
 * it. Every failure comes out as a null image, which the caller has to test for.
 */
#include "WallpaperComposer.h"

#include "controls/ImageEffects.h"
#include "platform/BmpReader.h"
#include "platform/FitToArea.h"
#include "platform/JpegDecoder.h"
#include "platform/NearestStretch.h"

#include <QVector>

namespace WallpaperComposer {

namespace {

// Entry i is the source column or row that destination pixel i is taken from.
QVector<int> sampledIndexes(int destSize, int sourceSize)
{
    QVector<int> indexes(destSize);
    for (int i = 0; i < destSize; ++i)
        indexes[i] = NearestStretch::SourceIndex(i, destSize, sourceSize);
    return indexes;
}

QImage blackScreen(QSize screen)
{
    QImage image(screen, QImage::Format_RGB32);
    if (!image.isNull())
        image.fill(Qt::black);
    return image;
}

} // namespace

QRect PlacedRect(QSize picture, QSize screen)
{
    const QSize fitted = FitToArea(picture.width(), picture.height(), screen.width(), screen.height());
    // A picture fitted to 1440 x 1080 on a 1920 x 1080 screen starts at x = (1920 - 1440) / 2 =
    // 240 and y = 0.
    return QRect((screen.width() - fitted.width()) / 2, (screen.height() - fitted.height()) / 2, fitted.width(),
                 fitted.height());
}

QImage Compose(const QString& path, QSize screen)
{
    if (screen.isEmpty())
        return {};
    switch (ImageEffects::KindOf(path)) {
    case ImageEffects::PictureKind::Jpeg: {
        QSize picture;
        // The picture's size has to be known before decoding, because the sampling tables are
        // built from it.
        if (!JpegDecoder::ReadHeader(path, &picture))
            return {};
        const QRect rect = PlacedRect(picture, screen);
        QImage image = blackScreen(screen);
        if (image.isNull())
            return {};
        const JpegDecoder::Status status =
            JpegDecoder::DecodeSampled(path, image, rect, sampledIndexes(rect.width(), picture.width()),
                                       sampledIndexes(rect.height(), picture.height()));
        // A picture that was only partly decoded is dropped.
        return status == JpegDecoder::Status::Ok ? image : QImage();
    }
    case ImageEffects::PictureKind::Bmp: {
        Bitmap bitmap;
        // A bitmap without pixels leaves the wallpaper as it was rather than turning it black.
        if (!BmpReader::LoadFromFile(path, bitmap) || bitmap.IsEmpty())
            return {};
        QImage image = blackScreen(screen);
        if (image.isNull())
            return {};
        NearestStretch::Draw(image, PlacedRect(bitmap.Image().size(), screen), bitmap.Image());
        return image;
    }
    case ImageEffects::PictureKind::None:
        break;
    }
    return {};
}

} // namespace WallpaperComposer
