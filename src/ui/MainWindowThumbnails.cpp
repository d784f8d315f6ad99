// The main window's share of the list's thumbnails: their release when the window goes.
#include "MainWindow.h"

#include "PictureListView.h"

void MainWindow::freeThumbnails()
{
    pictureList->freeThumbnails();
}
