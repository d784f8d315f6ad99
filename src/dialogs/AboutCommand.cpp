// The "A Propos" command: the About dialog describes the running executable.
#include "app/MainWindow.h"
#include "dialogs/AboutBox.h"

void MainWindow::showAbout()
{
    aboutBox->SetFilename(m_context.exePath);
    aboutBox->OpenDlg();
}
