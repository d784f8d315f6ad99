#include "ScreenCanvas.h"

#include "WallpaperComposer.h"

#include <cstring>

namespace {

// Copies picture (Format_RGB32, like the canvas) into canvas at the point; what falls outside is left out.
void place(const QImage& picture, QImage& canvas, QPoint at)
{
    const QRect target = QRect(at, picture.size()).intersected(canvas.rect());
    if (target.isEmpty())
        return;
    const size_t bytes = size_t(target.width()) * 4;
    const int fromX = target.x() - at.x();
    for (int y = target.top(); y <= target.bottom(); ++y) {
        std::memcpy(canvas.scanLine(y) + size_t(target.x()) * 4, picture.constScanLine(y - at.y()) + size_t(fromX) * 4,
                    bytes);
    }
}

} // namespace

QList<QSize> ScreenCanvas::SizesBesides(const MonitorLayout& layout, QSize except)
{
    QList<QSize> sizes;
    for (const Monitor& monitor : layout.monitors) {
        const QSize size = monitor.geometry.size();
        if (size != except && !sizes.contains(size))
            sizes.append(size);
    }
    return sizes;
}

bool ScreenCanvas::ComposeInto(const QString& path, const MonitorLayout& layout, const QList<QImage>& ready,
                               QImage& canvas)
{
    if (!layout.isValid())
        return false;
    if (canvas.size() != layout.screen || canvas.format() != QImage::Format_RGB32) {
        canvas = QImage(layout.screen, QImage::Format_RGB32);
        if (canvas.isNull())
            return false;
    }
    canvas.fill(Qt::black);
    // One size at a time: a picture for a size serves every monitor of that size, and at most one picture
    // composed here is held at once.
    QList<QSize> done;
    QImage scratch;
    for (const Monitor& monitor : layout.monitors) {
        const QSize size = monitor.geometry.size();
        if (done.contains(size))
            continue;
        done.append(size);
        const QImage* picture = nullptr;
        for (const QImage& candidate : ready) {
            if (candidate.size() == size && candidate.format() == QImage::Format_RGB32)
                picture = &candidate;
        }
        if (!picture) {
            if (!WallpaperComposer::ComposeInto(path, size, scratch))
                return false;
            picture = &scratch;
        }
        for (const Monitor& same : layout.monitors) {
            if (same.geometry.size() == size)
                place(*picture, canvas, same.geometry.topLeft());
        }
    }
    return true;
}
