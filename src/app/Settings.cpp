// The main window's state to and from the settings file.
#include "Unit1.h"

#include "controls/ChronoBar.h"
#include "core/AppSettings.h"
#include "core/InactivityWatch.h"
#include "core/RotationScheduler.h"
#include "listview/ImageListBox.h"

void TForm1::LoadSettings()
{
    // Missing placement keys keep the window's current placement.
    AppSettings defaults;
    // The state is the exception: it falls back to Normal, so a file without one does not reopen
    // the window minimized or maximized.
    defaults.placement = SavedPlacement;
    defaults.placement.state = WindowShowState::Normal;
    const AppSettings settings = SettingsFile::load(SettingsFileName(), MainSectionName(), defaults);

    // Back to the normal state first, so the bounds below apply to a normal window and not to a
    // maximized or minimized one.
    setWindowState(Qt::WindowNoState);
    const WindowPlacement& placement = settings.placement;
    SetBounds(placement.left, placement.top, placement.width, placement.height);
    RememberPlacement();
    // Set after RememberPlacement, because the window is still in its normal state at that point
    // and the loaded state is applied only below.
    SavedPlacement.state = placement.state;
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
    SetPanelWidth(settings.panelWidth.value_or(width() / 2));
    m_rotation->setPeriodMs(settings.periodMs);
    m_inactivityWatch->setDelaySeconds(settings.inactivityDelaySeconds);
    m_inactivityWatch->setEnabled(settings.inactivityWatch);

    ListBox1->clear();
    ListBox1->addItems(settings.pictures);

    const int current = settings.currentIndex;
    m_rotation->setCurrentIndex(current);
    if (ListBox1->count() > 0) {
        // An index outside the list, such as -1, or 7 with 3 pictures, selects row 0. An empty
        // list selects and previews nothing.
        const int row = current >= 0 && current < ListBox1->count() ? current : 0;
        SetItemIndex(row);
        PreviewFile(ListBox1->item(row)->text());
    }
    ListBox1->viewport()->update();
    // Last, so that the period, the pictures and the current index are in place before the
    // rotation may start.
    SetActive(settings.rotationActive);
}

// Gathers the values from the objects that LoadSettings fills, under the same file and section
// names. A setting added to one method needs its counterpart in the other.
void TForm1::SaveSettings()
{
    AppSettings settings;
    // Taken from the remembered placement, not from the window's geometry at the time of saving.
    settings.placement = SavedPlacement;
    settings.panelWidth = PanelWidth();
    settings.periodMs = m_rotation->periodMs();
    settings.inactivityDelaySeconds = m_inactivityWatch->delaySeconds();
    settings.inactivityWatch = m_inactivityWatch->isEnabled();
    settings.currentIndex = m_rotation->currentIndex();
    settings.rotationActive = m_rotation->isActive();
    settings.pictures.reserve(ListBox1->count());
    // Stored in row order, as LoadSettings uses the saved index as a row number.
    for (int i = 0; i < ListBox1->count(); ++i)
        settings.pictures.append(ListBox1->item(i)->text());
    SettingsFile::save(SettingsFileName(), MainSectionName(), settings);
}
