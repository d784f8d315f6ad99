#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// A sunken one-pixel frame on the outermost pixels of rect, as qDrawShadePanel draws it: the left column and the
// top row take topLeft, except their last pixel; the right column and the bottom row take bottomRight in full. A
// rect one pixel wide or high is all bottomRight; an empty rect draws nothing. The frame's pixels replace what was
// there, whatever the painter's composition mode; what lies outside the painter's device is clipped.
void DrawShadeFrame(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight);
