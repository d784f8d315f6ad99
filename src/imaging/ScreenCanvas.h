#pragma once

#include "platform/MonitorLayout.h"

#include <QImage>
#include <QList>
#include <QString>

// The wallpaper of the whole screen when several monitors show it: each monitor gets the picture fitted to its
// own size (as the wallpaper file is, black bars included) at its own place, and what no monitor shows is black.
namespace ScreenCanvas {

// The sizes of the layout's monitors, once each, except the one given.
QList<QSize> SizesBesides(const MonitorLayout& layout, QSize except);

// Composes into canvas (Format_RGB32, the layout's screen size; a canvas of that size and format is reused).
// ready holds pictures already fitted to some sizes (the file's canvas and the others composed with it): the monitors
// of those sizes take them as they are; the others are composed from the file, once per size. False when the layout is
// invalid, the file cannot be read or the canvas cannot be allocated.
bool ComposeInto(const QString& path, const MonitorLayout& layout, const QList<QImage>& ready, QImage& canvas);

} // namespace ScreenCanvas
