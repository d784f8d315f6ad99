#pragma once

#include <QImage>
#include <QRect>
#include <QVector>

// Nearest-neighbour stretching: whole pixels are repeated or dropped, never blended.
namespace NearestStretch {

// The source pixel sampled for destination pixel destIndex when sourceSize pixels are stretched over
// destSize: floor((2 * destIndex + 1) * sourceSize / (2 * destSize)), the source pixel under the centre of the
// destination pixel, clamped to 0 .. sourceSize - 1. The one definition of the rule: every sampler uses it.
int SourceIndex(int destIndex, int destSize, int sourceSize);

// SourceIndex for every destination pixel 0 .. destCount - 1: the source columns or rows a sampling decoder
// reads to stretch sourceCount pixels over destCount. Empty when destCount is not positive.
QVector<int> SourceIndexes(int destCount, int sourceCount);

// Stretches the whole source into rect of target. The parts of rect outside the target are cut off; an empty
// or inverted rect, or an empty source, draws nothing.
void Draw(QImage& target, const QRect& rect, const QImage& source);

} // namespace NearestStretch
