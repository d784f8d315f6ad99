#pragma once

#include "controls/SlidePanel.h"
#include "core/PictureViewer.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QTimer;
class ScreenSaverInhibitor;

// The full-screen viewer "Visu": the picture list's current entry over the whole primary screen, centred on
// black. The keys step through the list, the cursor hides while the mouse rests, and any other key, a click or
// a quick move of the mouse to the left or upwards closes it; closing makes the shown entry the wallpaper.
// Created hidden at start-up; every opener simply shows it. It reads the pictures' paths from the list's model
// (the display text of column 0) and tells what the user chose through its signals.
class SlideShowWindow : public QWidget, public PictureViewer
{
    Q_OBJECT

public:
    explicit SlideShowWindow(const QAbstractItemModel* pictures = nullptr, QWidget* parent = nullptr);
    ~SlideShowWindow() override;

    // The list's current entry (-1 when none): shown on opening, and the one the keys step from. The list's
    // owner answers; without an answer there is none.
    void setCurrentRowSource(std::function<int()> currentRow);
    // Shows a picture while the viewer is open (the rotation's due one) instead of the wallpaper taking it.
    void showPicture(const QString& path) override;
    // Open: due pictures come here.
    bool isShowingPictures() const override { return isVisible(); }

    // Ticks every 500 ms while the viewer is open.
    QTimer* cursorTimer = nullptr;
    // The slide panel filling the window.
    SlidePanel* slidePanel = nullptr;

    // Replaces the desktop's screen-saver inhibitor (not owned); null goes back to the desktop's own.
    void SetScreenSaverInhibitor(ScreenSaverInhibitor* inhibitor);
    // True while the viewer holds the application's cursor blank.
    bool CursorHidden() const { return m_cursorHidden; }

    // A key pressed while the viewer is active: the navigation keys step, any other key closes.
    void handleKey(int key);
    // Shows entry index of the list, wrapping past either end, and tells rowChosen; nothing with an empty list.
    void ShowItem(int index);
    // One tick of cursorTimer: the cursor hides again after six ticks without a move.
    void cursorTick();
    // A pointer move as slidePanel reports it (coordinates of the panel or of its picture, untranslated).
    void panelMouseMoved(QObject* Sender, int X, int Y);
    void panelClicked();

    // Showing covers the primary screen first, whether or not a window manager honours the full-screen state.
    void setVisible(bool visible) override;
    // While the viewer is open, it moves onto the primary screen as it is now (moved, resized or another one).
    void FollowPrimaryScreen();

Q_SIGNALS:
    // The keys stepped to this entry: the list makes it its one selected entry.
    void rowChosen(int row);
    // The viewer is closing, still on screen; row is the list's current entry (-1 when none), which becomes the
    // wallpaper.
    void finished(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab are keys like any other here, not focus moves.
    bool focusNextPrevChild(bool next) override;

private:
    // The viewer goes from hidden to shown.
    void handleShow();
    // The viewer is being closed, whatever started it; it is hidden afterwards.
    void handleClose();
    void HideCursor();
    void ShowCursor();

    int currentRow() const;
    int pictureCount() const;
    QString picturePath(int row) const;

    const QAbstractItemModel* m_pictures;
    std::function<int()> m_currentRow;
    // cursorTimer ticks since the viewer opened, since the last move or since the cursor was last hidden.
    int m_idleTicks = 0;
    // The last recorded pointer position; X + Y = 0 means none is recorded yet.
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_cursorHidden = false;
    std::unique_ptr<ScreenSaverInhibitor> m_desktopInhibitor;
    ScreenSaverInhibitor* m_inhibitor = nullptr;
};
