/*
 * Draws a one-pixel bevel either straight into an image or through a painter. Both versions lay
 * down the left and top edges one pixel short, then the full right and bottom edges. The image
 * version clips its loops itself, while the painter version leaves clipping to the painter.
 */
#include "Frame3D.h"

#include <QPainter>

namespace {

void SetPixel(QImage& image, int x, int y, QRgb colour)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    // RGB32 pixels are written directly, with the unused top byte set to 0xFF as Qt expects. Other
    // formats go through the slower conversion.
    if (image.format() == QImage::Format_RGB32)
        reinterpret_cast<QRgb*>(image.scanLine(y))[x] = colour | 0xFF000000u;
    else
        image.setPixelColor(x, y, QColor::fromRgba(colour));
}

} // namespace

void Frame3D(QImage& image, const QRect& rect, QRgb topLeftColour, QRgb bottomRightColour)
{
    if (image.isNull() || rect.width() <= 0 || rect.height() <= 0)
        return;
    // Computed in 64 bits so that a rect reaching the edge of the int range cannot overflow.
    const qint64 left = rect.left();
    const qint64 top = rect.top();
    const qint64 right = left + rect.width();
    const qint64 bottom = top + rect.height();
    // Only the part that can land on the image is walked.
    const qint64 x0 = qMax<qint64>(left, 0);
    const qint64 x1 = qMin<qint64>(right, image.width());
    const qint64 y0 = qMax<qint64>(top, 0);
    const qint64 y1 = qMin<qint64>(bottom, image.height());

    // For a 4 by 3 rect at 0,0 this fills rows 0 and 1, the top edge columns 0 to 2, and the last
    // two loops the rest. The loops are clipped only along their own direction, so SetPixel still
    // has to reject an edge that lies off the image.
    for (qint64 y = y0; y < qMin(y1, bottom - 1); ++y)
        SetPixel(image, int(left), int(y), topLeftColour);
    for (qint64 x = x0; x < qMin(x1, right - 1); ++x)
        SetPixel(image, int(x), int(top), topLeftColour);
    for (qint64 y = y0; y < y1; ++y)
        SetPixel(image, int(right - 1), int(y), bottomRightColour);
    for (qint64 x = x0; x < x1; ++x)
        SetPixel(image, int(x), int(bottom - 1), bottomRightColour);
}

void Frame3D(QPainter& painter, const QRect& rect, const QColor& topLeftColour, const QColor& bottomRightColour)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const int left = rect.left();
    const int top = rect.top();
    const int width = rect.width();
    const int height = rect.height();
    // In a rect one pixel high the bottom edge covers the whole row, so there is no left edge to
    // draw.
    if (height > 1)
        painter.fillRect(QRect(left, top, 1, height - 1), topLeftColour);
    if (width > 1)
        painter.fillRect(QRect(left, top, width - 1, 1), topLeftColour);
    painter.fillRect(QRect(left + width - 1, top, 1, height), bottomRightColour);
    painter.fillRect(QRect(left, top + height - 1, width, 1), bottomRightColour);
    painter.restore();
}
