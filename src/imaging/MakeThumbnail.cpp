#include "MakeThumbnail.h"

#include "imaging/BmpReader.h"
#include "imaging/JpegDecoder.h"
#include "imaging/LoadImageToBitmap.h"
#include "imaging/NearestStretch.h"
#include "imaging/PictureKind.h"

#include <QPainter>

#include <cmath>

namespace {

// The picture to shrink: a reduced JPEG decode, a bitmap already sampled at the thumbnail's size (only the rows
// the stretch needs are read), or the whole picture through the common loader.
bool LoadForThumbnail(const QString& fileName, int size, QImage& picture, QSize& pictureSize)
{
    const PictureKind kind = PictureKindOf(fileName);
    if (kind == PictureKind::Bmp) {
        int width = 0;
        int height = 0;
        if (!BmpReader::ReadHeader(fileName, width, height))
            return false;
        pictureSize = QSize(width, height);
        const QSize fitted = ThumbnailSize(pictureSize, size);
        if (fitted.isEmpty())
            return true; // nothing to draw
        picture = QImage(fitted, QImage::Format_RGB32);
        if (picture.isNull())
            return false;
        return BmpReader::DecodeSampled(
                   fileName, picture, picture.rect(), NearestStretch::SourceIndexes(fitted.width(), width),
                   NearestStretch::SourceIndexes(fitted.height(), height)) == BmpReader::Status::Ok;
    }
    if (kind == PictureKind::Jpeg) {
        QSize header;
        if (!JpegDecoder::ReadHeader(fileName, &header))
            return false;
        const QSize needed = ThumbnailSize(header, size);
        // The proportions come from the full size, whatever reduction the decoder chose.
        if (JpegDecoder::DecodeScaled(fileName, needed.width(), needed.height(), &picture, &pictureSize) !=
            JpegDecoder::Status::Ok)
            return false;
        return true;
    }
    Bitmap loaded;
    if (!LoadImageToBitmap(fileName, loaded))
        return false;
    pictureSize = QSize(loaded.Width(), loaded.Height());
    picture = loaded.Image();
    return true;
}

void MarkBroken(Bitmap& thumbnail)
{
    QImage& image = thumbnail.Image();
    if (image.isNull())
        return;
    const int w = image.width();
    const int h = image.height();
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::red);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPoint(0, 0), QPoint(w, h));
    painter.drawLine(QPoint(w, 0), QPoint(0, h));
    // A sunken frame on the outermost pixels: grey along the left and the top but for their last pixel, white
    // along the right and the bottom.
    const QColor grey(128, 128, 128);
    painter.fillRect(QRect(0, 0, 1, h - 1), grey);
    painter.fillRect(QRect(0, 0, w - 1, 1), grey);
    painter.fillRect(QRect(w - 1, 0, 1, h), Qt::white);
    painter.fillRect(QRect(0, h - 1, w, 1), Qt::white);
    painter.end();
}

void Outline(QImage& image)
{
    if (image.isNull())
        return;
    const QRgb black = qRgb(0, 0, 0);
    const int w = image.width();
    const int h = image.height();
    for (int x = 0; x < w; ++x) {
        image.setPixel(x, 0, black);
        image.setPixel(x, h - 1, black);
    }
    for (int y = 0; y < h; ++y) {
        image.setPixel(0, y, black);
        image.setPixel(w - 1, y, black);
    }
}

} // namespace

QSize ThumbnailSize(const QSize& pictureSize, int size)
{
    const int pw = pictureSize.width();
    const int ph = pictureSize.height();
    if (pw <= 0 || ph <= 0 || size <= 0)
        return QSize(0, 0);
    // The ratio first, then the product, both in extended precision, cut towards zero.
    if (pw >= ph) {
        const long double ratio = static_cast<long double>(ph) / static_cast<long double>(pw);
        return QSize(size, int(std::trunc(ratio * size)));
    }
    const long double ratio = static_cast<long double>(pw) / static_cast<long double>(ph);
    return QSize(int(std::trunc(ratio * size)), size);
}

void MakeThumbnail(const QString& fileName, Bitmap& thumbnail, int size)
{
    QImage picture;
    QSize pictureSize;
    if (!LoadForThumbnail(fileName, size, picture, pictureSize)) {
        MarkBroken(thumbnail);
        return;
    }
    const QSize fitted = ThumbnailSize(pictureSize, size);
    thumbnail.SetWidth(fitted.width());
    thumbnail.SetHeight(fitted.height());
    if (thumbnail.IsEmpty())
        return;
    QImage& image = thumbnail.Image();
    // A sampled bitmap already has the fitted size: the stretch copies it pixel for pixel.
    NearestStretch::Draw(image, QRect(QPoint(0, 0), fitted), picture);
    Outline(image);
}
