#pragma once

#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>

#include "core/PictureList.h"

class PictureListDelegate;

// The picture list on screen: shows a PictureList and reports what the user does to it. It accepts local files
// dropped from a file manager and lets one entry be dragged onto another; the window decides what happens.
// PictureListDelegate draws the entries and has their thumbnails made.
class PictureListView : public QListView
{
    Q_OBJECT

public:
    explicit PictureListView(QWidget* parent = nullptr);

    // The list shown; null until one is set.
    void setPictures(PictureList* pictures);
    PictureList* pictures() const { return m_pictures; }

    // The current entry (-1 when none) and its setting. Without a command the entry is also selected: alone in
    // single selection, added to the selection otherwise.
    int currentRow() const;
    void setCurrentRow(int row);
    void setCurrentRow(int row, QItemSelectionModel::SelectionFlags command);
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    // The selected rows, first to last.
    QList<int> selectedRows() const;

    // Frees every entry's thumbnail, first to last, and drops the one being made; the entries stay.
    void freeThumbnails();
    PictureListDelegate* delegate() const { return m_delegate; }

Q_SIGNALS:
    // Files dropped from outside, in the drop's order; only the local files of the drop.
    void filesDropped(const QStringList& paths);
    // One of our own entries dropped onto the entry at row (-1 when below the last entry).
    void entryDropped(int row);
    // A key pressed while the list has the focus, before the list's own handling.
    void keyDown(int key);
    // The user clicked the list or moved its current entry with the keyboard.
    void userClicked();
    // A double click anywhere on the list.
    void userDoubleClicked();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Our own entries, or local files from outside.
    bool acceptsDrag(const QDropEvent* event) const;

    // Guarded: a window made on its own lets its list go before its widgets.
    QPointer<PictureList> m_pictures;
    PictureListDelegate* m_delegate;
};
