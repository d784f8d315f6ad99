#pragma once

#include <QListWidget>

// The picture list's widget: a list of paths that reports what the user does to it. It accepts local files
// dropped from a file manager and lets one entry be dragged onto another; the window decides what happens.
class ImageListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit ImageListBox(QWidget* parent = nullptr);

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
};
