// The rotation as the main window shows it: its state on the buttons, the menu and the icons, its countdown on
// the bar, and the picture that is due.
#include "MainWindow.h"

#include "Artwork.h"
#include "PictureListView.h"
#include "controls/CountdownBar.h"
#include "core/ProgramState.h"

#include <QAction>

void MainWindow::connectRotation()
{
    RotationScheduler& rotation = m_state.rotation();
    connect(&rotation, &RotationScheduler::activeChanged, this, &MainWindow::showRotationState);
    connect(&rotation, &RotationScheduler::periodChanged, countdownBar, &CountdownBar::SetDuration);
    connect(&rotation, &RotationScheduler::elapsedChanged, countdownBar, &CountdownBar::SetPosition);
    connect(countdownBar, &CountdownBar::shownChanged, &rotation, &RotationScheduler::setCountdownShown);
    // A due picture is previewed and its entry selected here; the wallpaper service takes it to the open slide show
    // or the desktop.
    connect(&rotation, &RotationScheduler::pictureDue, this, &MainWindow::showDuePicture);
    // The tool bar's button and the tray menu's entry show one checkable action: a toggle anywhere is the user's.
    connect(rotationAction, &QAction::triggered, &rotation, &RotationScheduler::setActive);
    countdownBar->SetDuration(rotation.periodMs());
    countdownBar->SetDecCount(true);
}

void MainWindow::showDuePicture(int row, const QString& path)
{
    previewFile(path);
    selectRow(row);
}

void MainWindow::showRotationState(bool active)
{
    rotationAction->setChecked(active);
    rotationAction->setIcon(Artwork::RotationButtonIcon(active));
    showStateIcon(active);
    pictureList->setSelectionMode(active ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}
