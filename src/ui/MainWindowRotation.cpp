// The rotation as the main window shows it: its state on the buttons, the menu and the icons, its countdown on
// the bar, and the picture that is due.
#include "MainWindow.h"

#include "Artwork.h"
#include "ErrorHandler.h"
#include "PictureListView.h"
#include "controls/CountdownBar.h"
#include "core/RotationScheduler.h"

#include <QAction>
#include <QToolButton>

void MainWindow::connectRotation()
{
    connect(m_rotation, &RotationScheduler::activeChanged, this, &MainWindow::showRotationState);
    connect(m_rotation, &RotationScheduler::periodChanged, countdownBar, &CountdownBar::SetDuration);
    connect(m_rotation, &RotationScheduler::elapsedChanged, countdownBar, &CountdownBar::SetPosition);
    connect(countdownBar, &CountdownBar::shownChanged, m_rotation, &RotationScheduler::setCountdownShown);
    // A due picture is previewed and its entry selected here; where it goes (the open slide show or the
    // wallpaper) is the application's to decide.
    connect(m_rotation, &RotationScheduler::pictureDue, this, [this](int row, const QString& path) {
        ErrorHandler::Guard(this, [this, row, &path] {
            previewFile(path);
            selectRow(row);
        });
    });
    countdownBar->SetDuration(m_rotation->periodMs());
    countdownBar->SetDecCount(true);
}

void MainWindow::setRotationActive(bool value)
{
    m_rotation->setActive(value);
}

void MainWindow::showRotationState(bool active)
{
    rotationAction->setChecked(active);
    showStateIcon(active);
    rotationButton->setIcon(Artwork::RotationButtonIcon(active));
    rotationButton->setChecked(active);
    pictureList->setSelectionMode(active ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

void MainWindow::toggleRotation()
{
    // The latching button has already changed its state when the click is reported.
    setRotationActive(rotationButton->isChecked());
}

void MainWindow::trayRotationToggled()
{
    // The menu item has already toggled its check mark: its new state is the opposite of the old one.
    setRotationActive(rotationAction->isChecked());
}
