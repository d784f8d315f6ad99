#pragma once

#include <QString>

// Which reader a picture file goes to. Every place that reads a picture (the loader, the wallpaper, the slide
// panel, the preview, the thumbnails) asks here, so that they all agree on what a file is.
enum class PictureKind
{
    None, // neither: no reader takes it
    Bmp,
    Jpeg
};

// Decided by the file name alone, never by the contents: its last extension after the last "/", compared
// ignoring ASCII case. ".bmp" is a bitmap; ".jpg" and ".jpeg" are JPEG; anything else, or no extension, is None.
PictureKind PictureKindOf(const QString& fileName);
