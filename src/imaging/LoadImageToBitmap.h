#pragma once

#include "imaging/Bitmap.h"

#include <QString>

// Reads a picture file into a bitmap the caller owns, choosing the decoder by the name's extension alone:
// ".bmp" for Windows bitmaps, ".jpg" and ".jpeg" for JPEG (any letter case). Never raises.
//  - another or no extension: false, the target untouched;
//  - a bitmap that cannot be read: false, the target untouched; a zero-length ".bmp": true, the target empty;
//  - a JPEG whose header cannot be read, or larger than the decoder's pixel limit: false, the target untouched;
//  - a JPEG whose header reads but whose data fails: false, the target resized to the picture, 24 bits;
//  - a JPEG read (a file cut short included, the rest filled by the decoder): true, 24 bits per pixel.
bool LoadImageToBitmap(const QString& fileName, Bitmap& target);
