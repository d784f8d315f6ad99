/*
 * A list of picture files whose entries are painted by a delegate and which reports user actions
 * as signals. Paths become entries that carry their own thumbnails. Drops change nothing in the
 * list here: a drag of its own entries is announced with the row under the pointer, files from
 * outside as a list of paths. Mouse and key handlers let the base class act first, then announce
 * the click, so listeners find the current row already updated.
 */
#include "ImageListBox.h"

#include "ImageListDelegate.h"
#include "ImageListItem.h"
#include "platform/DroppedFiles.h"
#include "platform/TColor.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

ImageListBox::ImageListBox(QWidget* parent) : QListWidget(parent), m_delegate(new ImageListDelegate(this))
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);

    // Owner-drawn entries of one fixed height on the list's colour; a long name is cut off at the right edge.
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ToQColor(clBtnFace));
    setPalette(colours);
    // Plain (not smoothed) text, so that every entry is drawn the same way pixel for pixel.
    QFont listFont = font();
    listFont.setStyleStrategy(QFont::NoAntialias);
    setFont(listFont);
}

void ImageListBox::addItem(const QString& path)
{
    // The list widget takes ownership of the entry.
    QListWidget::addItem(new ImageListItem(path));
}

void ImageListBox::addItems(const QStringList& paths)
{
    insertItems(count(), paths);
}

void ImageListBox::insertItem(int row, const QString& path)
{
    QListWidget::insertItem(row, new ImageListItem(path));
}

void ImageListBox::insertItems(int row, const QStringList& paths)
{
    // Advancing the row keeps the paths in their given order: two paths inserted at row 3 land at
    // 3 and 4.
    for (const QString& path : paths)
        insertItem(row++, path);
}

ImageListItem* ImageListBox::Entry(int row) const
{
    QListWidgetItem* entry = item(row);
    // The type is checked before the cast; a row out of range gives null too.
    return entry && entry->type() == ImageListItem::Type ? static_cast<ImageListItem*>(entry) : nullptr;
}

void ImageListBox::FreeThumbnails()
{
    m_delegate->CancelPending();
    for (int row = 0; row < count(); ++row) {
        if (ImageListItem* entry = Entry(row))
            entry->FreeThumbnail();
    }
}

QStringList ImageListBox::LocalFiles(const QMimeData* data)
{
    return DroppedFiles::LocalFiles(data);
}

void ImageListBox::dragEnterEvent(QDragEnterEvent* event)
{
    // A null source means the drag began in another application; drags from this application's
    // other widgets are refused.
    if (event->source() == this || (event->source() == nullptr && event->mimeData()->hasUrls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImageListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == this || (event->source() == nullptr && event->mimeData()->hasUrls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImageListBox::dropEvent(QDropEvent* event)
{
    if (event->source() == this) {
        const QModelIndex target = indexAt(event->position().toPoint());
        // A copy action keeps the view from removing the dragged rows itself: the window moves the entry.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // -1 means the drop hit no entry, such as the space below the last one.
        Q_EMIT entryDropped(target.isValid() ? target.row() : -1);
        return;
    }
    if (event->source() == nullptr && event->mimeData()->hasUrls()) {
        // Reporting a copy tells the other application to keep its files; a move could let it
        // delete them.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        Q_EMIT filesDropped(LocalFiles(event->mimeData()));
        return;
    }
    event->ignore();
}

void ImageListBox::keyPressEvent(QKeyEvent* event)
{
    Q_EMIT keyDown(event->key());
    // Read after keyDown, so a row change made directly by a listener does not count as the
    // user's.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before)
        Q_EMIT userClicked();
}

void ImageListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT userClicked();
}

void ImageListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    // Qt sends a release after each press, so userClicked comes both before and after this signal.
    if (event->button() == Qt::LeftButton)
        Q_EMIT userDoubleClicked();
}
