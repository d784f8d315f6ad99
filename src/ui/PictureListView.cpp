/*
 * Shows a PictureList and turns what the user does with it into signals, leaving the changes to
 * the list itself to whoever is connected. Drawing and thumbnails go to the delegate, which finds
 * the list through the view's model, so setPictures sets the model and m_pictures together. Row
 * numbers are the currency throughout, with -1 for no row, and the row methods cope with having no
 * list.
 */
#include "PictureListView.h"

#include "PictureListDelegate.h"
#include "core/PictureList.h"
#include "ui/DroppedFiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

PictureListView::PictureListView(QWidget* parent) : QListView(parent), m_delegate(new PictureListDelegate(this))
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
    // The same colour the delegate paints behind unselected entries, so the space below the last
    // entry matches them.
    colours.setColor(QPalette::Base, QGuiApplication::palette().color(QPalette::Active, QPalette::Button));
    setPalette(colours);
    // Plain (not smoothed) text, so that every entry is drawn the same way pixel for pixel.
    QFont listFont = font();
    listFont.setStyleStrategy(QFont::NoAntialias);
    setFont(listFont);
}

void PictureListView::setPictures(PictureList* pictures)
{
    // Must precede the switch: a thumbnail still being made belongs to the old list, and its entry
    // id would otherwise be looked up in the new one.
    m_delegate->cancelPending();
    m_pictures = pictures;
    setModel(pictures);
}

int PictureListView::currentRow() const
{
    return currentIndex().row();
}

void PictureListView::setCurrentRow(int row)
{
    switch (selectionMode()) {
    case QAbstractItemView::SingleSelection:
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        break;
    case QAbstractItemView::NoSelection:
        setCurrentRow(row, QItemSelectionModel::NoUpdate);
        break;
    default:
        // Unlike ClearAndSelect, this carries no Clear flag, so it does not wipe the whole
        // selection first.
        setCurrentRow(row, QItemSelectionModel::SelectCurrent);
        break;
    }
}

void PictureListView::setCurrentRow(int row, QItemSelectionModel::SelectionFlags command)
{
    if (!m_pictures)
        return;
    selectionModel()->setCurrentIndex(m_pictures->index(row), command);
}

bool PictureListView::isRowSelected(int row) const
{
    return m_pictures && selectionModel()->isSelected(m_pictures->index(row));
}

void PictureListView::setRowSelected(int row, bool selected)
{
    if (m_pictures && row >= 0 && row < m_pictures->count())
        selectionModel()->select(m_pictures->index(row),
                                 selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

QList<int> PictureListView::selectedRows() const
{
    QList<int> rows;
    if (!m_pictures)
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.append(index.row());
    // The selection model gives its indexes in no promised row order: picking row 7, then row 2,
    // must still return 2, 7.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PictureListView::freeThumbnails()
{
    // Cancelled first, or the queued result would put a thumbnail back into an entry just freed.
    m_delegate->cancelPending();
    if (m_pictures)
        m_pictures->freeThumbnails();
}

bool PictureListView::acceptsDrag(const QDropEvent* event) const
{
    // The source is null for a drag from another program, so a drag from another widget of this
    // one is refused even if it carries URLs.
    return event->source() == this || (event->source() == nullptr && event->mimeData()->hasUrls());
}

void PictureListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PictureListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PictureListView::dropEvent(QDropEvent* event)
{
    if (event->source() == this) {
        const QModelIndex target = indexAt(event->position().toPoint());
        // A copy action keeps the view from removing the dragged rows itself: the window moves the entry.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        Q_EMIT entryDropped(target.isValid() ? target.row() : -1);
        return;
    }
    if (acceptsDrag(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        Q_EMIT filesDropped(DroppedFiles::LocalFiles(event->mimeData()));
        return;
    }
    event->ignore();
}

void PictureListView::keyPressEvent(QKeyEvent* event)
{
    Q_EMIT keyDown(event->key());
    // Read after keyDown, so a row change made by a directly connected slot does not count as the
    // user's. Down on row 3 of 5 then reports a click; on the last row it does not.
    const int before = currentRow();
    QListView::keyPressEvent(event);
    if (currentRow() != before)
        Q_EMIT userClicked();
}

void PictureListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first, so that slots see the selection already updated.
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT userClicked();
}

void PictureListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT userDoubleClicked();
}
