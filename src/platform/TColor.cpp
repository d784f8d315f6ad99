/*
 * Converts between stored colour values and Qt's, reading system colours from the application's
 * palette at each call, so a palette change shows in the next conversion.
 */
#include "TColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Palette roles standing in for the desktop's colour scheme; an unknown index reads as black.
QRgb SystemColor(quint32 index)
{
    QPalette::ColorRole role;
    // The masks leave the bare index that ToQRgb passes: clWindow & 0xFF is 5.
    switch (index) {
    case clWindow & 0xFF:
        role = QPalette::Base;
        break;
    case clWindowText & 0xFF:
        role = QPalette::WindowText;
        break;
    case clHighlight & 0xFF:
        role = QPalette::Highlight;
        break;
    case clHighlightText & 0xFF:
        role = QPalette::HighlightedText;
        break;
    case clBtnFace & 0xFF:
        role = QPalette::Button;
        break;
    case clBtnShadow & 0xFF:
        role = QPalette::Dark;
        break;
    case clBtnText & 0xFF:
        role = QPalette::ButtonText;
        break;
    case clBtnHighlight & 0xFF:
        role = QPalette::Light;
        break;
    default:
        return qRgb(0, 0, 0);
    }
    return QGuiApplication::palette().color(QPalette::Active, role).rgb();
}

} // namespace

QRgb ToQRgb(TColor color)
{
    // Only a high byte of exactly $80 selects the palette; any other is ignored, so 0x010000FF
    // reads as red.
    if ((color & 0xFF000000u) == clSystemColor)
        return SystemColor(color & 0x00FFFFFFu);
    return qRgb(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QColor ToQColor(TColor color)
{
    return QColor::fromRgb(ToQRgb(color));
}

// Alpha is dropped, and a system colour converted to QColor and back returns as a plain value
// without its index.
TColor FromQColor(const QColor& color)
{
    const QRgb rgb = color.rgb();
    return TColor(qRed(rgb)) | (TColor(qGreen(rgb)) << 8) | (TColor(qBlue(rgb)) << 16);
}
