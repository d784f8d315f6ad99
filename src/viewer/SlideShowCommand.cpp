// Opening the full-screen viewer from the main window.
#include "app/MainWindow.h"

#include "SlideShowWindow.h"

void MainWindow::showSlideShow()
{
    SlideShowWindow* viewer = slideShowWindow();
    if (!viewer)
        return;
    // Showing an open viewer only brings it to the front; its show handling runs from hidden only.
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}
