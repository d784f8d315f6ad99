// The rotation: its state, the countdown period and the step to the next entry.
#include "app/Unit1.h"

#include "controls/ChronoBar.h"
#include "platform/Clock.h"

#include "listview/ImageListBox.h"

void TForm1::SetActive(bool value)
{
    FActive = value;
    FStartTime = m_context.clock->Now();
    ChronoBar1->SetPosition(0);
    ListBox1->setSelectionMode(FActive ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

void TForm1::SpinEdit1Change()
{
    ChronoBar1->SetDecCount(true);
    ChronoBar1->SetPosition(0);
}
