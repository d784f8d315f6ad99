#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// Builds the wallpaper: a black picture as large as the screen with the picture file fitted into it,
// proportions kept, centred, stretched by whole pixels. A JPEG is decoded row by row and only the rows and
// columns the stretch samples are kept; a bitmap has only the rows the stretch samples read. So no full-size copy
// of a large picture is ever held.
namespace WallpaperComposer {

// Where the fitted picture lands on a screen of the given size.
QRect PlacedRect(QSize picture, QSize screen);
// Composes the wallpaper into canvas, which becomes a black Format_RGB32 image of the screen's size with the
// picture drawn in. A canvas of that size and format is reused as it is (its memory stays mapped between
// rotations); any other is replaced. A progressive JPEG is the exception: its coefficients are rewritten in memory as
// a sequential file while no canvas is held, so the canvas is allocated again. False when the file cannot be read
// (unknown extension, missing, damaged, or a bitmap without pixels) or the canvas cannot be allocated: the canvas then
// holds nothing to use, and the next call fills it again from black.
bool ComposeInto(const QString& path, QSize screen, QImage& canvas);
// Composes the wallpaper for several screen sizes at once, canvases[i] for screens[i], each exactly as ComposeInto
// would: a JPEG is decoded once for all of them. False when one fails (as for ComposeInto; the canvases then hold
// nothing to use) or when the lists differ in length or are empty.
bool ComposeEachInto(const QString& path, const QList<QSize>& screens, const QList<QImage*>& canvases);
// The composed wallpaper in a new image, or a null image when ComposeInto fails.
QImage Compose(const QString& path, QSize screen);

} // namespace WallpaperComposer
