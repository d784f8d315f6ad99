#pragma once

#include "imaging/Bitmap.h"

#include <QSize>
#include <QString>

// Draws the thumbnail of a picture file into a bitmap the caller owns, fitted into a square of side size.
// A picture that loads becomes its thumbnail: size wide for a landscape or square picture, size high for a
// portrait one, the other side in proportion (cut towards zero), stretched without smoothing, with a
// one-pixel black outline on its outermost pixels. A file that does not load leaves the target at the size
// it already had and marks it as broken: red, a white cross from corner to corner and a grey and white frame.
// A picture that loads with no pixels gives an empty thumbnail. JPEG files are decoded at the smallest
// reduction that still covers the thumbnail, and bitmaps have only the rows the thumbnail samples read, so a large
// picture never needs a full-size buffer here.
void MakeThumbnail(const QString& fileName, Bitmap& thumbnail, int size);

// The thumbnail's size for a picture of pictureSize in a square of side size; empty for a picture without
// pixels.
QSize ThumbnailSize(const QSize& pictureSize, int size);
