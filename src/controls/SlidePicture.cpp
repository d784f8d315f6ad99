#include "SlidePicture.h"

#include "imaging/NearestStretch.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

SlidePicture::SlidePicture(QWidget* parent) : QWidget(parent)
{
    // Moves are reported without a button held, like every other pointer move over the panel.
    setMouseTracking(true);
}

void SlidePicture::SetPicture(QImage picture)
{
    m_picture = std::move(picture);
    // A picture covers the whole widget, so the panel need not paint its background beneath it first.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_picture.isNull());
    update();
}

QImage SlidePicture::TakePicture()
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
    return std::exchange(m_picture, QImage());
}

void SlidePicture::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    if (m_picture.size() == size()) {
        painter.drawImage(0, 0, m_picture);
        return;
    }
    // The panel keeps its picture at this widget's size; any other size is stretched the same way.
    QImage stretched(size(), QImage::Format_RGB32);
    NearestStretch::Draw(stretched, stretched.rect(), m_picture);
    painter.drawImage(0, 0, stretched);
}

void SlidePicture::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    Q_EMIT mouseMoved(at.x(), at.y());
}

void SlidePicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
}

void SlidePicture::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_leftPressed)
        return;
    m_leftPressed = false;
    // A click is a left press and release on the picture.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
