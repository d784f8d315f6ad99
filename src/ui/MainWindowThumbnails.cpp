// The main window's share of the list's thumbnails: their release when the window goes.
#include "ui/MainWindow.h"

#include "ui/ImageListBox.h"

void MainWindow::FreeThumbnails()
{
    pictureList->FreeThumbnails();
}
