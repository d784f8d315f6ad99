// The main window's own part of the settings: its placement, the list pane's width and the entry shown first.
#include "MainWindow.h"

#include "PictureListView.h"
#include "core/ProgramState.h"

void MainWindow::showSettings(const AppSettings& settings)
{
    setWindowState(Qt::WindowNoState);
    const WindowPlacement& placement = settings.placement;
    setBounds(placement.left, placement.top, placement.width, placement.height);
    rememberPlacement();
    m_placement.state = placement.state;
    switch (placement.state) {
    case WindowShowState::Minimized:
        setWindowState(Qt::WindowMinimized);
        break;
    case WindowShowState::Maximized:
        setWindowState(Qt::WindowMaximized);
        break;
    case WindowShowState::Normal:
        setWindowState(Qt::WindowNoState);
        break;
    }

    // Without a width of its own the list pane takes half the window.
    setPanelWidth(settings.panelWidth.value_or(width() / 2));

    const PictureList& pictures = m_state.pictures();
    if (pictures.count() > 0) {
        const int current = settings.currentIndex;
        const int row = current >= 0 && current < pictures.count() ? current : 0;
        selectRow(row);
        previewFile(pictures.path(row));
    }
    pictureList->viewport()->update();
}
