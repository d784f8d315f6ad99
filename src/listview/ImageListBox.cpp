#include "ImageListBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

ImageListBox::ImageListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
}

QStringList ImageListBox::LocalFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void ImageListBox::dragEnterEvent(QDragEnterEvent* event)
{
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
        Q_EMIT entryDropped(target.isValid() ? target.row() : -1);
        return;
    }
    if (event->source() == nullptr && event->mimeData()->hasUrls()) {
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
    if (event->button() == Qt::LeftButton)
        Q_EMIT userDoubleClicked();
}
