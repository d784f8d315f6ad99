#pragma once

#include <QImage>

// Which pixel block an image uses: the upper half of QImage::cacheKey numbers every block Qt allocates and
// stays the same while the block is only drawn into (unlike its address, which a new block may take again).
// Tells a reused buffer from a fresh one.
inline qint64 PixelBlock(const QImage& image)
{
    return image.cacheKey() >> 32;
}
