#pragma once

#include <QListWidget>

class ImageListDelegate;
class ImageListItem;

// The picture list's widget: a list of paths that reports what the user does to it. It accepts local files
// dropped from a file manager and lets one entry be dragged onto another; the window decides what happens.
// Every entry is an ImageListItem, which keeps the entry's thumbnail; ImageListDelegate draws the entries.
class ImageListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit ImageListBox(QWidget* parent = nullptr);

    // Entries are added by path and always made as ImageListItem, so that each can own its thumbnail. These
    // take the place of QListWidget's text versions; the item versions stay available for moving entries.
    using QListWidget::addItem;
    using QListWidget::insertItem;
    void addItem(const QString& path);
    void addItems(const QStringList& paths);
    void insertItem(int row, const QString& path);
    void insertItems(int row, const QStringList& paths);

    // The entry at row, or null when there is none.
    ImageListItem* Entry(int row) const;
    // Frees every entry's thumbnail, first to last; the entries stay.
    void FreeThumbnails();
    ImageListDelegate* Delegate() const { return m_delegate; }

    // The local files of a drop, in the order the drop lists them; other addresses are left out.
    static QStringList LocalFiles(const QMimeData* data);

Q_SIGNALS:
    // Files dropped from outside, in the drop's order.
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
    ImageListDelegate* m_delegate;
};
