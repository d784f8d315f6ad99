// The rotation as the main window shows it: its state on the buttons, the menu and the icons, its countdown on
// the bar, and the picture that is due.
#include "app/Unit1.h"

#include "app/Artwork.h"
#include "app/ErrorHandler.h"
#include "controls/ChronoBar.h"
#include "core/RotationScheduler.h"
#include "listview/ImageListBox.h"

#include <QAction>
#include <QToolButton>

void TForm1::ConnectRotation()
{
    connect(m_rotation, &RotationScheduler::activeChanged, this, &TForm1::ShowRotationState);
    connect(m_rotation, &RotationScheduler::periodChanged, ChronoBar1, &TChronoBar::SetDuration);
    connect(m_rotation, &RotationScheduler::elapsedChanged, ChronoBar1, &TChronoBar::SetPosition);
    connect(m_rotation, &RotationScheduler::pictureDue, this, [this](int row, const QString& path) {
        ErrorHandler::Guard(this, [this, row, &path] {
            PreviewFile(path);
            ApplyWallpaper(path);
            SetItemIndex(row);
        });
    });
    ChronoBar1->SetDuration(m_rotation->periodMs());
    ChronoBar1->SetDecCount(true);
}

void TForm1::SetActive(bool value)
{
    m_rotation->setActive(value);
}

void TForm1::ShowRotationState(bool active)
{
    Activer1->setChecked(active);
    SetTrayIcon(active ? 0 : 1);
    SetRotationGlyph(active ? 0 : 1);
    SpeedButton7->setChecked(active);
    ListBox1->setSelectionMode(active ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

void TForm1::SetRotationGlyph(int index)
{
    SpeedButton7->setIcon(Artwork::StateIcon(index + 2));
}

void TForm1::SpeedButton7Click()
{
    // The latching button has already changed its state when the click is reported.
    SetActive(SpeedButton7->isChecked());
}

void TForm1::Activer1Click()
{
    // The menu item has already toggled its check mark: its new state is the opposite of the old one.
    SetActive(Activer1->isChecked());
}
