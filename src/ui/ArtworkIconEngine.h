#pragma once

#include <QIconEngine>
#include <QImage>
#include <QList>

#include <functional>

// An icon engine that draws a picture at the size asked instead of scaling a bitmap, through the drawing it is
// given. The disabled mode is a pale grey version of the same drawing.
class ArtworkIconEngine : public QIconEngine
{
public:
    // The picture in a size x size image with a transparent background (premultiplied ARGB); null when size < 1.
    using Draw = std::function<QImage(int size)>;

    // sizes: the sides the picture is designed for, which the icon reports as available.
    ArtworkIconEngine(Draw draw, QList<int> sizes);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

    // The picture as the icon shows it in that mode, size x size.
    QImage image(int size, QIcon::Mode mode) const;

private:
    Draw m_draw;
    QList<int> m_sizes;
};
