/*
 * Turns a drawing function into a QIcon engine: paint and pixmap both take their picture from
 * image, which draws it afresh at the pixel size needed and greys it for the disabled mode. The
 * picture is square, so a target that is not gets it centred with its shorter side as the size.
 * Nothing is cached between calls.
 */
#include "ArtworkIconEngine.h"

#include <QPainter>
#include <QPixmap>

ArtworkIconEngine::ArtworkIconEngine(Draw draw, QList<int> sizes) : m_draw(std::move(draw)), m_sizes(std::move(sizes))
{}

QImage ArtworkIconEngine::image(int size, QIcon::Mode mode) const
{
    QImage picture = m_draw(size);
    if (mode != QIcon::Disabled || picture.isNull())
        return picture;
    // Grey, lightened and half transparent, as disabled tool bar glyphs usually look.
    for (int y = 0; y < picture.height(); ++y) {
        // The pixels are read and rewritten in place as 32-bit premultiplied values, so the
        // drawing must deliver that format.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha == 0)
                continue;
            // The weights add up to 32. Opaque red (255, 0, 0) gives grey 87, light 171, outAlpha
            // 128 and outGrey 86.
            const int grey = (qRed(line[x]) * 11 + qGreen(line[x]) * 16 + qBlue(line[x]) * 5) / 32;
            const int light = (grey + alpha) / 2; // premultiplied: halfway to white of the same alpha
            const int outAlpha = (alpha + 1) / 2;
            // A premultiplied channel must not exceed its alpha, hence the cap.
            const int outGrey = qMin(outAlpha, (light + 1) / 2);
            line[x] = qRgba(outGrey, outGrey, outGrey, outAlpha);
        }
    }
    return picture;
}

void ArtworkIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State)
{
    const int side = qMin(rect.width(), rect.height());
    if (side < 1)
        return;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Drawn in device pixels, placed in logical ones: side 16 at ratio 1.5 renders 24 pixels into
    // a 16-unit target.
    const int pixels = qRound(side * ratio);
    QImage picture = image(pixels, mode);
    picture.setDevicePixelRatio(ratio);
    const QRect target(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
    painter->drawImage(target, picture);
}

QPixmap ArtworkIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State)
{
    if (size.isEmpty())
        return QPixmap();
    const int side = qMin(size.width(), size.height());
    if (size.width() == size.height())
        return QPixmap::fromImage(image(side, mode));
    // A 32 x 16 request gets a 16-pixel picture at x = 8, with transparent margins.
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage((size.width() - side) / 2, (size.height() - side) / 2, image(side, mode));
    painter.end();
    return QPixmap::fromImage(canvas);
}

QSize ArtworkIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    const int side = qMin(size.width(), size.height());
    return QSize(side, side);
}

QList<QSize> ArtworkIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (int side : m_sizes)
        sizes.append(QSize(side, side));
    return sizes;
}

QIconEngine* ArtworkIconEngine::clone() const
{
    return new ArtworkIconEngine(m_draw, m_sizes);
}

QString ArtworkIconEngine::key() const
{
    return QStringLiteral("QuorvelleArtwork");
}
