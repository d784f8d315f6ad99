// The "A Propos" command: the About dialog describes the running executable.
#include "app/Unit1.h"
#include "dialogs/APropos.h"

void TForm1::SpeedButton6Click()
{
    APropos1->SetFilename(m_context.exePath);
    APropos1->OpenDlg();
}
