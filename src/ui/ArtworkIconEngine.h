#pragma once

#include "Artwork.h"

#include <QIconEngine>

// An icon engine that draws one of the program's pictures at the size asked instead of scaling a bitmap.
// The disabled mode is a pale grey version of the same drawing.
class ArtworkIconEngine : public QIconEngine
{
public:
    explicit ArtworkIconEngine(Artwork::Picture which);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

    // The picture as the icon shows it in that mode, size x size.
    QImage image(int size, QIcon::Mode mode) const;

private:
    Artwork::Picture m_which;
};
