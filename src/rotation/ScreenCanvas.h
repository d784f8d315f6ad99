#pragma once

#include "platform/MonitorLayout.h"

#include <QImage>
#include <QString>

// The wallpaper of the whole screen when several monitors show it: each monitor gets the picture fitted to its
// own size (as the wallpaper file is, black bars included) at its own place, and what no monitor shows is black.
namespace ScreenCanvas {

// Composes into canvas (Format_RGB32, the layout's screen size; a canvas of that size and format is reused).
// composed is the picture already fitted to one size (the file's canvas): the monitors of that size take it as
// it is, the others are composed from the file, once per size. False when the layout is invalid, the file
// cannot be read or the canvas cannot be allocated.
bool ComposeInto(const QString& path, const MonitorLayout& layout, const QImage& composed, QImage& canvas);

} // namespace ScreenCanvas
