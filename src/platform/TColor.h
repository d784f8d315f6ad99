#pragma once

#include <QColor>
#include <QRgb>
#include <QtGlobal>

// A colour as the program stores it: $00BBGGRR, red in the low byte. A value whose high byte is $80 names a
// system colour by index instead; it follows the application's palette.
using TColor = quint32;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clGray = 0x808080;

inline constexpr TColor clSystemColor = 0x80000000;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;

// The colour as an opaque QRgb ($FFRRGGBB); system colours are looked up in the application's palette.
QRgb ToQRgb(TColor color);
QColor ToQColor(TColor color);
// The opaque RGB value of a Qt colour as $00BBGGRR.
TColor FromQColor(const QColor& color);
