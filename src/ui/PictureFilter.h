#pragma once

#include <QString>

// The pictures the add dialog offers, as its filter list shows them.
inline const QString PictureFilter = QStringLiteral(
    "Tout (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
    "Bitmaps (*.bmp)|*.bmp");
