#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

// A colour of the application's palette in its active group, as the program's own drawing takes it.
inline QColor PaletteColour(QPalette::ColorRole role)
{
    return QGuiApplication::palette().color(QPalette::Active, role);
}

// The same as an opaque QRgb ($FFRRGGBB).
inline QRgb PaletteRgb(QPalette::ColorRole role)
{
    return PaletteColour(role).rgb();
}
