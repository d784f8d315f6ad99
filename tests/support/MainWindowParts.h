/*
 * Looks up a main window's widgets and actions once, while the struct is being built, and keeps
 * them as plain pointers. Each lookup searches the window's object tree by type and object name
 * together, so a renamed part or one of another class comes out null rather than failing here. The
 * numbered status panels are gathered afterwards, in the constructor's body. The result is a
 * snapshot: parts created later appear only in a newly built one.
 */
#pragma once

#include "controls/CountdownBar.h"
#include "controls/PreviewPanel.h"
#include "ui/MainWindow.h"
#include "ui/PictureListView.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>

// The main window's parts as a test reaches them: by their object names, as a tool inspecting the window would,
// not through the window's own fields. A part that is missing is null (the test's use of it then fails).
struct MainWindowParts
{
    // The numbering must start at 0 and have no gaps, since the first number without a label ends
    // the loop: with statusPanel0, statusPanel1 and statusPanel3 the list holds two panels.
    explicit MainWindowParts(const MainWindow& window)
        : toolBar(find<QWidget>(window, "toolBar")), countdownBar(find<CountdownBar>(window, "countdownBar")),
          listPane(find<QWidget>(window, "listPane")), pictureList(find<PictureListView>(window, "pictureList")),
          splitter(find<QSplitter>(window, "splitter")), previewPanel(find<PreviewPanel>(window, "previewPanel")),
          fileStatusBar(find<QStatusBar>(window, "fileStatusBar")),
          slideShowButton(find<QToolButton>(window, "slideShowButton")),
          optionsButton(find<QToolButton>(window, "optionsButton")),
          addPicturesButton(find<QToolButton>(window, "addPicturesButton")),
          deleteSelectionButton(find<QToolButton>(window, "deleteSelectionButton")),
          aboutButton(find<QToolButton>(window, "aboutButton")),
          rotationButton(find<QToolButton>(window, "rotationButton")), trayMenu(find<QMenu>(window, "trayMenu")),
          aboutAction(find<QAction>(window, "aboutAction")),
          showWindowAction(find<QAction>(window, "showWindowAction")),
          optionsAction(find<QAction>(window, "optionsAction")),
          slideShowAction(find<QAction>(window, "slideShowAction")),
          rotationAction(find<QAction>(window, "rotationAction")), quitAction(find<QAction>(window, "quitAction"))
    {
        // The status bar's panels, first to last.
        for (int i = 0; QLabel* panel = find<QLabel>(window, QStringLiteral("statusPanel%1").arg(i).toUtf8()); ++i)
            statusPanels.append(panel);
    }

    // These pointers are borrowed from the window's object tree, so they must not be used once the
    // window is gone.
    QWidget* toolBar;
    CountdownBar* countdownBar;
    QWidget* listPane;
    PictureListView* pictureList;
    QSplitter* splitter;
    PreviewPanel* previewPanel;
    QStatusBar* fileStatusBar;
    QList<QLabel*> statusPanels;
    QToolButton* slideShowButton;
    QToolButton* optionsButton;
    QToolButton* addPicturesButton;
    QToolButton* deleteSelectionButton;
    QToolButton* aboutButton;
    QToolButton* rotationButton;
    QMenu* trayMenu;
    QAction* aboutAction;
    QAction* showWindowAction;
    QAction* optionsAction;
    QAction* slideShowAction;
    QAction* rotationAction;
    QAction* quitAction;

private:
    // The name is a QByteArray so that both the literals above and the built panel names fit.
    template <class Part> static Part* find(const MainWindow& window, const QByteArray& name)
    {
        return window.findChild<Part*>(QString::fromLatin1(name));
    }
};

inline MainWindowParts parts(const MainWindow& window)
{
    return MainWindowParts(window);
}
