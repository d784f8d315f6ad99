#pragma once

#include "platform/Bitmap.h"

#include <QAbstractItemDelegate>

#include <functional>

class ImageListBox;
class QTimer;

// Draws the entries of the picture list: every entry 60 pixels high, a thumbnail centred in the square at its
// left end, the folder (shortened from the left) above the entry's middle and the file name below it.
//
// Thumbnails are made lazily, once per entry, but not inside the paint: decoding a large photo takes tens of
// milliseconds, and a paint that decoded every newly visible entry would freeze the window while a long list
// scrolls. An entry drawn without a thumbnail shows an empty square and is marked as wanting one; a
// zero-interval timer then makes one thumbnail per turn of the event loop, for a marked entry that is still
// visible, and repaints that entry. Input and paints are handled between two thumbnails, and while the list is
// being scrolled no thumbnail is made at all (they resume a moment after the last scroll step), so scrolling
// stays smooth. An entry scrolled away before its turn keeps its mark and gets its thumbnail when it is drawn
// again.
// Everything runs on the user-interface thread: entries and their thumbnails are never touched elsewhere.
class ImageListDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    static constexpr int ItemHeight = 60;

    // Makes a thumbnail: file name, target bitmap, side of the square.
    using ThumbnailMaker = std::function<void(const QString&, Bitmap&, int)>;

    explicit ImageListDelegate(ImageListBox* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Draws entry index into rect with the canvas's brush, pen (the text colour) and font, as prepared by paint.
    void ListBox1DrawItem(QPainter& canvas, int index, const QRect& rect) const;

    // MakeThumbnail unless replaced (tests count the calls).
    void SetThumbnailMaker(ThumbnailMaker maker);
    // True while a visible entry waits for its thumbnail.
    bool HasPendingThumbnails() const;
    // How long after a scroll step thumbnail making resumes, in milliseconds.
    static constexpr int DefaultScrollPause = 150;
    void SetScrollPause(int milliseconds) { m_scrollPause = milliseconds; }

private:
    // Makes the thumbnail of one visible entry that asked for it; runs again while others wait.
    void MakeNextThumbnail();
    void DrawFocusRect(QPainter& canvas, const QRect& rect) const;
    // The first visible entry that wants a thumbnail, or -1.
    int NextWantedRow() const;

    ImageListBox* m_list;
    QTimer* m_timer;
    ThumbnailMaker m_maker;
    int m_scrollPause = DefaultScrollPause;
};
