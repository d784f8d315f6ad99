#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

// Reads what an X server shows, over a connection of its own, as Format_RGB32 (what `xwd` would dump, without
// needing it). Supports 24- and 32-bit TrueColor screens; a null image on any failure.
class X11Grab
{
public:
    static QImage rootWindow(const QString& display);
    // Part of what the screen shows; a null image when the area lies outside it.
    static QImage rootArea(const QString& display, const QRect& area);
    // A window or pixmap of the screen's root depth.
    static QImage drawable(const QString& display, uint32_t drawable);
};
