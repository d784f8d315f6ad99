// Opening the full-screen viewer from the main window.
#include "app/Unit1.h"

#include "Unit2.h"

void TForm1::ShowViewer()
{
    TForm2* viewer = Form2();
    if (!viewer)
        return;
    // Showing an open viewer only brings it to the front; its show handling runs from hidden only.
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}
