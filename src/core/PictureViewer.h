#pragma once

#include <QString>

// Where a due picture goes instead of the desktop while it is open: the full-screen viewer. The wallpaper service
// asks it at each due picture; the viewer must outlive its registration.
class PictureViewer
{
public:
    virtual ~PictureViewer() = default;

    // True while the viewer is open: a due picture is shown there and the wallpaper stays as it is.
    virtual bool isShowingPictures() const = 0;
    virtual void showPicture(const QString& path) = 0;
};
