// Editing the picture list: adding, removing, reordering, previewing and applying entries.
#include "app/Unit1.h"
#include "core/RotationScheduler.h"

#include "listview/ImageListBox.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UserPrompts.h"
#include "viewer/Unit2.h"

const QString TForm1::PictureFilter = QStringLiteral(
    "Tout (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
    "Bitmaps (*.bmp)|*.bmp");

namespace {

// A path that the settings file could not hold on one line is not taken into the list.
bool storablePath(const QString& path)
{
    return !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'));
}

} // namespace

int TForm1::ItemIndex() const
{
    const int row = ListBox1->currentRow();
    if (ListBox1->selectionMode() == QAbstractItemView::SingleSelection)
        return row >= 0 && ListBox1->item(row)->isSelected() ? row : -1;
    return row;
}

void TForm1::SetItemIndex(int row)
{
    if (row < 0 || row >= ListBox1->count()) {
        ListBox1->setCurrentRow(-1);
        return;
    }
    ListBox1->setCurrentRow(row, ListBox1->selectionMode() == QAbstractItemView::SingleSelection
                                     ? QItemSelectionModel::ClearAndSelect
                                     : QItemSelectionModel::Select);
}

void TForm1::Button1Click()
{
    for (const QString& path : m_context.prompts->OpenFiles(this, PictureFilter)) {
        if (storablePath(path))
            ListBox1->addItem(path);
    }
}

void TForm1::AddDroppedFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (storablePath(path) && Paths::FileExists(path))
            ListBox1->addItem(path);
    }
}

void TForm1::SpeedButton4Click()
{
    for (int row = ListBox1->count() - 1; row >= 0; --row) {
        if (ListBox1->item(row)->isSelected())
            delete ListBox1->takeItem(row);
    }
}

void TForm1::ListBox1KeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        ShowViewer();
        return;
    }
    if (key != Qt::Key_Delete)
        return;
    const int i = ItemIndex();
    if (i >= 0)
        delete ListBox1->takeItem(i);
    // The preview moves to the entry that stood before the deleted one, without selecting it.
    if (i <= 0)
        PreviewFile(QString());
    else
        PreviewFile(ListBox1->item(i - 1)->text());
}

void TForm1::ListBox1DragDrop(int targetRow)
{
    const int from = ItemIndex();
    if (from < 0)
        return;
    // Below the last entry the dragged entry goes to the end of the list.
    const int to = targetRow < 0 ? ListBox1->count() - 1 : targetRow;
    if (to == from)
        return;
    QListWidgetItem* item = ListBox1->takeItem(from);
    ListBox1->insertItem(to, item);
    ListBox1->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
}

void TForm1::ListBox1Click()
{
    const int row = ItemIndex();
    if (row >= 0)
        PreviewFile(ListBox1->item(row)->text());
}

void TForm1::ListBox1DblClick()
{
    const int row = ItemIndex();
    if (row < 0)
        return;
    m_rotation->setCurrentIndex(row);
    ApplyWallpaper(ListBox1->item(row)->text());
    m_rotation->restartPeriod();
}
