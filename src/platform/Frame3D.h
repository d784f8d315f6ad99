#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

class QPainter;

// A one-pixel 3-D frame on the outermost pixels of rect (columns rect.left() up to but not including
// rect.left() + rect.width(), rows likewise). The left column and the top row take topLeftColour, except
// their last pixel; the right column and the bottom row take bottomRightColour in full. Pixels outside the
// image are skipped; an empty rect draws nothing.
void Frame3D(QImage& image, const QRect& rect, QRgb topLeftColour, QRgb bottomRightColour);
// The same frame through a painter, drawn in copy mode whatever the painter's composition mode.
void Frame3D(QPainter& painter, const QRect& rect, const QColor& topLeftColour, const QColor& bottomRightColour);
