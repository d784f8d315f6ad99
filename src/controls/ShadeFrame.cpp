#include "ShadeFrame.h"

#include <QPainter>
#include <QPalette>
#include <qdrawutil.h>

void DrawShadeFrame(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // qDrawShadePanel's top and left lines end one pixel before the rect's start when it is one pixel across.
    if (rect.width() < 2 || rect.height() < 2) {
        painter.fillRect(rect, bottomRight);
    } else {
        // Sunken: the dark colour on the top and left, the light one on the bottom and right.
        QPalette shades;
        shades.setColor(QPalette::Dark, topLeft);
        shades.setColor(QPalette::Light, bottomRight);
        qDrawShadePanel(&painter, rect, shades, true, 1);
    }
    painter.restore();
}
