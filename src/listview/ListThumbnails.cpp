// The main window's share of the list's thumbnails: their release when the window goes.
#include "app/MainWindow.h"

#include "listview/PictureListView.h"

void MainWindow::FreeThumbnails()
{
    pictureList->freeThumbnails();
}
