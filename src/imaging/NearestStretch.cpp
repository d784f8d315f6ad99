/*
 * Stretches an image by picking one source pixel for each destination pixel. One formula gives
 * that pick: the drawing routine applies it per row and column, and the index list holds its
 * results for decoders that sample while reading. Drawing clips first, then takes either a slow
 * path through colours or a fast one that copies 32-bit words.
 */
#include "NearestStretch.h"

#include <algorithm>
#include <vector>

namespace NearestStretch {

int SourceIndex(int destIndex, int destSize, int sourceSize)
{
    if (destSize <= 0 || sourceSize <= 0)
        return 0;
    // (2d + 1) < 2^32 and sourceSize < 2^31: the product fits in 64 bits.
    const qint64 index = (2 * qint64(std::max(destIndex, 0)) + 1) * sourceSize / (2 * qint64(destSize));
    // Indexes inside 0 .. destSize - 1 stay below sourceSize by themselves; the clamp is for
    // larger ones. Stretching 10 pixels over 3 samples 1, 5 and 8.
    return int(std::min<qint64>(index, sourceSize - 1));
}

QVector<int> SourceIndexes(int destCount, int sourceCount)
{
    QVector<int> indexes(std::max(destCount, 0));
    for (int i = 0; i < indexes.size(); ++i)
        indexes[i] = SourceIndex(i, destCount, sourceCount);
    return indexes;
}

void Draw(QImage& target, const QRect& rect, const QImage& source)
{
    if (rect.isEmpty() || source.isNull() || target.isNull())
        return;
    // Clipping limits which pixels are written, while indexes are still counted from rect: with
    // rect.left() at -5, target column 0 samples as destination pixel 5.
    const QRect clipped = rect.intersected(target.rect());
    if (clipped.isEmpty())
        return;

    if (target.depth() != 32) {
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            const int sy = SourceIndex(y - rect.top(), rect.height(), source.height());
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                target.setPixelColor(x, y,
                                     source.pixelColor(SourceIndex(x - rect.left(), rect.width(), source.width()), sy));
        }
        return;
    }

    // Raw words are copied below, so both images must share one format.
    const QImage src = source.format() == target.format() ? source : source.convertToFormat(target.format());
    std::vector<int> columns(size_t(clipped.width()));
    for (int x = clipped.left(); x <= clipped.right(); ++x)
        columns[size_t(x - clipped.left())] = SourceIndex(x - rect.left(), rect.width(), src.width());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const int sy = SourceIndex(y - rect.top(), rect.height(), src.height());
        const auto* in = reinterpret_cast<const quint32*>(src.constScanLine(sy));
        auto* out = reinterpret_cast<quint32*>(target.scanLine(y)) + clipped.left();
        for (size_t i = 0; i < columns.size(); ++i)
            out[i] = in[columns[i]];
    }
}

} // namespace NearestStretch
