#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// Builds the wallpaper: a black picture as large as the screen with the picture file fitted into it,
// proportions kept, centred, stretched by whole pixels. A JPEG is decoded row by row and only the rows and
// columns the stretch samples are kept, so no full-size copy of a large photo is ever held.
namespace WallpaperComposer {

// Where the fitted picture lands on a screen of the given size.
QRect PlacedRect(QSize picture, QSize screen);
// The composed wallpaper, or a null image when the file cannot be read (unknown extension, missing, damaged,
// or a bitmap without pixels).
QImage Compose(const QString& path, QSize screen);

} // namespace WallpaperComposer
