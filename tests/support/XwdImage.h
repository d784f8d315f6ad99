#pragma once

#include <QByteArray>
#include <QImage>

// Reads the dump that `xwd` writes (a true-colour ZPixmap of 24 or 32 bits per pixel) into an RGB32 image.
// A null image when the dump has another form or is damaged.
namespace XwdImage {
QImage Decode(const QByteArray& dump);
}
