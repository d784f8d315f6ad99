#pragma once

#include "controls/SlidePanel.h"

#include <QWidget>

#include <memory>

class QTimer;
class ScreenSaverInhibitor;
class MainWindow;

// The full-screen viewer "Visu": the picture list's current entry over the whole primary screen, centred on
// black. The keys step through the list, the cursor hides while the mouse rests, and any other key, a click or
// a quick move of the mouse to the left or upwards closes it; closing makes the shown entry the wallpaper.
// Created hidden at start-up; every opener simply shows it.
class SlideShowWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SlideShowWindow(MainWindow* mainWindow, QWidget* parent = nullptr);
    ~SlideShowWindow() override;

    // Where the viewer is in its life. While it is visible and not closing, rotation pictures are shown in
    // slidePanel instead of being installed.
    enum class Phase
    {
        NeverOpened,
        Closing,
        Open
    };
    Q_ENUM(Phase)
    Phase phase = Phase::NeverOpened;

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
    // Shows and selects entry index of the list, wrapping past either end; nothing with an empty list.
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

    MainWindow* m_mainWindow;
    // cursorTimer ticks since the viewer opened, since the last move or since the cursor was last hidden.
    int m_idleTicks = 0;
    // The last recorded pointer position; X + Y = 0 means none is recorded yet.
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_cursorHidden = false;
    std::unique_ptr<ScreenSaverInhibitor> m_desktopInhibitor;
    ScreenSaverInhibitor* m_inhibitor = nullptr;
};
