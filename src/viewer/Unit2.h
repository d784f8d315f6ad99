#pragma once

#include "controls/Diapo.h"

#include <QWidget>

#include <memory>

class QTimer;
class ScreenSaverInhibitor;
class TForm1;

// The full-screen viewer "Visu": the picture list's current entry over the whole primary screen, centred on
// black. The keys step through the list, the cursor hides while the mouse rests, and any other key, a click or
// a quick move of the mouse to the left or upwards closes it; closing makes the shown entry the wallpaper.
// Created hidden at start-up; every opener simply shows it.
class TForm2 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm2(TForm1* form1, QWidget* parent = nullptr);
    ~TForm2() override;

    // 0 never opened, 2 open, 1 closing or closed. While the viewer is visible and this is not 1, the
    // wallpaper composer shows rotation pictures in Diapo1 instead of installing them.
    int ModalResult = 0;

    // Ticks every 500 ms while the viewer is open.
    QTimer* Timer1 = nullptr;
    // The slide panel filling the window.
    TDiapo* Diapo1 = nullptr;

    // Replaces the desktop's screen-saver inhibitor (not owned); null goes back to the desktop's own.
    void SetScreenSaverInhibitor(ScreenSaverInhibitor* inhibitor);
    // True while the viewer holds the application's cursor blank.
    bool CursorHidden() const { return m_cursorHidden; }

    // A key pressed while the viewer is active: the navigation keys step, any other key closes.
    void FormKeyDown(int key);
    // Shows and selects entry index of the list, wrapping past either end; nothing with an empty list.
    void ShowItem(int index);
    // One tick of Timer1: the cursor hides again after six ticks without a move.
    void Timer1Timer();
    // A pointer move as Diapo1 reports it (coordinates of the panel or of its picture, untranslated).
    void Diapo1MouseMove(QObject* Sender, int X, int Y);
    void Diapo1Click();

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
    void FormShow();
    // The viewer is being closed, whatever started it; it is hidden afterwards.
    void FormClose();
    void HideCursor();
    void ShowCursor();

    TForm1* m_form1;
    // Timer1 ticks since the viewer opened, since the last move or since the cursor was last hidden.
    int FIdleTicks = 0;
    // The last recorded pointer position; X + Y = 0 means none is recorded yet.
    int FLastX = 0;
    int FLastY = 0;
    bool m_cursorHidden = false;
    std::unique_ptr<ScreenSaverInhibitor> m_desktopInhibitor;
    ScreenSaverInhibitor* m_inhibitor = nullptr;
};
