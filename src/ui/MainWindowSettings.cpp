// The main window's state to and from the settings file.
#include "MainWindow.h"

#include "PictureListView.h"
#include "controls/CountdownBar.h"
#include "core/AppSettings.h"
#include "core/InactivityWatch.h"
#include "core/PictureList.h"
#include "core/RotationScheduler.h"

void MainWindow::loadSettings()
{
    // Missing placement keys keep the window's current placement.
    AppSettings defaults;
    defaults.placement = savedPlacement;
    defaults.placement.state = WindowShowState::Normal;
    const AppSettings settings = SettingsFile::load(settingsFileName(), mainSectionName(), defaults);

    setWindowState(Qt::WindowNoState);
    const WindowPlacement& placement = settings.placement;
    setBounds(placement.left, placement.top, placement.width, placement.height);
    rememberPlacement();
    savedPlacement.state = placement.state;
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
    m_rotation->setPeriodMs(settings.periodMs);
    m_inactivityWatch->setDelaySeconds(settings.inactivityDelaySeconds);
    m_inactivityWatch->setEnabled(settings.inactivityWatch);

    m_pictures->setPaths(settings.pictures);

    const int current = settings.currentIndex;
    m_rotation->setCurrentIndex(current);
    if (m_pictures->count() > 0) {
        const int row = current >= 0 && current < m_pictures->count() ? current : 0;
        selectRow(row);
        previewFile(m_pictures->path(row));
    }
    pictureList->viewport()->update();
    setRotationActive(settings.rotationActive);
}

void MainWindow::saveSettings()
{
    AppSettings settings;
    settings.placement = savedPlacement;
    settings.panelWidth = panelWidth();
    settings.periodMs = m_rotation->periodMs();
    settings.inactivityDelaySeconds = m_inactivityWatch->delaySeconds();
    settings.inactivityWatch = m_inactivityWatch->isEnabled();
    settings.currentIndex = m_rotation->currentIndex();
    settings.rotationActive = m_rotation->isActive();
    settings.pictures = m_pictures->paths();
    SettingsFile::save(settingsFileName(), mainSectionName(), settings);
}
