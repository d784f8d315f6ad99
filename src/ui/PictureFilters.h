#pragma once

#include <QStringList>

// The pictures the add dialog offers, one filter per choice, the first preselected. The dialog hides the last
// parentheses of each filter, its patterns, so the user reads the descriptions as they stand. The patterns come
// in both letter cases for the desktops' own dialogs, which match them as written.
inline const QStringList PictureFilters = {
    QStringLiteral("Tout (*.jpg;*.jpeg;*.bmp) (*.jpg *.JPG *.jpeg *.JPEG *.bmp *.BMP)"),
    QStringLiteral("JPEG Image File (*.jpg) (*.jpg *.JPG)"),
    QStringLiteral("JPEG Image File (*.jpeg) (*.jpeg *.JPEG)"),
    QStringLiteral("Bitmaps (*.bmp) (*.bmp *.BMP)"),
};
