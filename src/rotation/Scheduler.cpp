// The rotation: its state, the countdown period and the step to the next entry.
#include "app/Unit1.h"

#include "app/Artwork.h"
#include "controls/ChronoBar.h"
#include "listview/ImageListBox.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QAction>
#include <QTimer>
#include <QToolButton>

void TForm1::SetActive(bool value)
{
    FActive = value;
    Activer1->setChecked(value);
    if (value) {
        SetTrayIcon(0);
        SetRotationGlyph(0);
    } else {
        SetTrayIcon(1);
        SetRotationGlyph(1);
    }
    FStartTime = m_context.clock->Now();
    ChronoBar1->SetPosition(0);
    SpeedButton7->setChecked(value);
    ListBox1->setSelectionMode(FActive ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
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

void TForm1::SpinEdit1Change()
{
    ChronoBar1->SetDecCount(true);
    ChronoBar1->SetPosition(0);
}

bool TForm1::MeasurePeriod()
{
    // Measured against the clock, so late or lost ticks do not stretch the period.
    ChronoBar1->SetPosition((m_context.clock->Now() - FStartTime) * DateTime::MsPerDay);
    return ChronoBar1->Position() >= ChronoBar1->Duration();
}

void TForm1::Timer1Timer()
{
    if (!SpeedButton7->isChecked())
        return;
    if (!MeasurePeriod())
        return;
    // The timer is off during the step, so ticks never pile up behind a slow composition; the new period starts
    // before the step and the time it takes counts toward it.
    Timer1->stop();
    FStartTime = m_context.clock->Now();
    NextImage();
    Timer1->start();
}

void TForm1::NextImageNow()
{
    FStartTime = m_context.clock->Now();
    NextImage(true);
}

void TForm1::NextImage(bool passMissing)
{
    const int count = ListBox1->count();
    // A missing file is passed over by measuring the period once more: with a period of a second or more that
    // only updates the bar and the next entry is tried one period later; with a period of 0 or less the next
    // entry is tried at once, and the tries end after one pass over the list.
    for (int tries = 1; count > 0; ++tries) {
        // In 64 bits: an index read from the settings file may be the largest integer.
        const qint64 next = qint64(FCurrentIndex) + 1;
        FCurrentIndex = next >= 0 && next < count ? int(next) : 0;
        const QString path = ListBox1->item(FCurrentIndex)->text();
        if (Paths::FileExists(path)) {
            PreviewFile(path);
            ApplyWallpaper(path);
            SetItemIndex(FCurrentIndex);
            return;
        }
        if (tries >= count || (!passMissing && (!SpeedButton7->isChecked() || !MeasurePeriod())))
            return;
        FStartTime = m_context.clock->Now();
    }
}
