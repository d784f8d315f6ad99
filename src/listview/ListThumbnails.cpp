// The main window's share of the list's thumbnails: their release when the window goes.
#include "app/Unit1.h"

#include "listview/ImageListBox.h"

void TForm1::FreeThumbnails()
{
    ListBox1->FreeThumbnails();
}
