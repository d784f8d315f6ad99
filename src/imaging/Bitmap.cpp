/*
 * Keeps a bitmap's size, pixels and source format in step when it is resized, replaced or cleared.
 */
#include "Bitmap.h"

#include <QPainter>

bool Bitmap::SetSize(int width, int height)
{
    width = qMax(0, width);
    height = qMax(0, height);
    if (width == m_width && height == m_height)
        return true;
    // Stays null while either side is 0, yet the size is stored: width 100, then height 50,
    // allocates 100 x 50 on the second call.
    QImage resized;
    if (width > 0 && height > 0) {
        resized = QImage(width, height, QImage::Format_RGB32);
        if (resized.isNull())
            return false;
        resized.fill(Qt::black);
        if (!m_image.isNull()) {
            QPainter painter(&resized);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, m_image);
        }
    }
    m_width = width;
    m_height = height;
    m_image = std::move(resized);
    return true;
}

void Bitmap::Assign(QImage image, PixelFormat format)
{
    if (image.isNull()) {
        Clear();
        // Clear resets the format, so the caller's is set after it.
        m_format = format;
        return;
    }
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    m_width = image.width();
    m_height = image.height();
    m_image = std::move(image);
    m_format = format;
}

void Bitmap::Clear()
{
    m_width = 0;
    m_height = 0;
    m_image = QImage();
    m_format = PixelFormat::Device;
}
