#pragma once

#include "imaging/Bitmap.h"

#include <QAbstractItemDelegate>
#include <QThreadPool>

#include <functional>

class PictureList;
class QAbstractItemView;
class QTimer;

// Draws the entries of the picture list shown by a view whose model is a PictureList: every entry 60 pixels high, a
// thumbnail centred in the square at its left end, the folder (shortened from the left) above the entry's middle and
// the file name below it.
//
// Thumbnails are made lazily, once per entry, and never on the user-interface thread: decoding a large photo
// takes tens of milliseconds even at a reduced size, and the window must not stall while a long list of photos
// scrolls. An entry drawn without a thumbnail shows an empty square and is marked as wanting one. The delegate
// then hands one visible marked entry at a time to a worker thread; the finished thumbnail comes back as a
// queued call, is given to the entry (found again by its id, as it may have moved or been deleted in the
// meantime) and the entry is repainted; then the next one is sent. While the list is being scrolled no new
// thumbnail is started (they resume a moment after the last scroll step), so the worker does not decode entries
// that only fly past. An entry scrolled away before its turn keeps its mark and gets its thumbnail when it is
// drawn again. Entries and their thumbnails are only touched on the user-interface thread; the worker sees a
// path and a bitmap of its own.
class PictureListDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    static constexpr int ItemHeight = 60;

    // Makes a thumbnail: file name, target bitmap, side of the square.
    using ThumbnailMaker = std::function<void(const QString&, Bitmap&, int)>;

    explicit PictureListDelegate(QAbstractItemView* view);
    // Waits for the thumbnail in progress, if any: the worker must not outlive the delegate.
    ~PictureListDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Draws the entry into rect with the canvas's brush, pen (the text colour) and font, as prepared by paint.
    void drawEntry(QPainter& canvas, const QModelIndex& index, const QRect& rect) const;

    // MakeThumbnail unless replaced (tests count the calls). It runs on the worker thread.
    void setThumbnailMaker(ThumbnailMaker maker);
    // Drops the thumbnail in progress: its result is not given to any entry.
    void cancelPending();
    // True while a thumbnail is being made or a visible entry waits for one.
    bool hasPendingThumbnails() const;
    // How long after a scroll step thumbnail making resumes, in milliseconds.
    static constexpr int DefaultScrollPause = 150;
    void setScrollPause(int milliseconds) { m_scrollPause = milliseconds; }

private:
    // Sends one visible entry that asked for a thumbnail to the worker, unless one is already in progress.
    void makeNextThumbnail();
    // Back on the user-interface thread: gives the finished thumbnail to its entry, if it still exists.
    void thumbnailMade(quint64 job, quint64 entryId, const Bitmap& thumbnail);
    void drawFocusRect(QPainter& canvas, const QRect& rect) const;
    // The first visible entry that wants a thumbnail, or -1.
    int nextWantedRow() const;
    // The view's list; null while the view shows none.
    PictureList* shownList() const;

    QAbstractItemView* m_view;
    QTimer* m_timer;
    ThumbnailMaker m_maker;
    int m_scrollPause = DefaultScrollPause;
    // One thumbnail at a time: a large photo's decode needs its own memory, and the visible entries come first.
    QThreadPool m_worker;
    // The number of the thumbnail being made, 0 when none is; a result of any other number is dropped.
    quint64 m_inProgress = 0;
    quint64 m_lastJob = 0;
};
