// Editing the picture list: adding, removing, reordering, previewing and applying entries, and releasing
// their thumbnails when the window goes.
#include "MainWindow.h"

#include "PictureListView.h"
#include "core/ProgramState.h"
#include "platform/Paths.h"
#include "platform/UserPrompts.h"
#include "ui/PictureFilters.h"

namespace {

// A path that the settings file could not hold on one line is not taken into the list.
bool storablePath(const QString& path)
{
    return !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'));
}

} // namespace

int MainWindow::selectedRow() const
{
    const int row = pictureList->currentRow();
    if (pictureList->selectionMode() == QAbstractItemView::SingleSelection)
        return row >= 0 && pictureList->isRowSelected(row) ? row : -1;
    return row;
}

void MainWindow::selectRow(int row)
{
    if (row < 0 || row >= m_state.pictures().count()) {
        pictureList->setCurrentRow(-1);
        return;
    }
    pictureList->setCurrentRow(row, pictureList->selectionMode() == QAbstractItemView::SingleSelection
                                        ? QItemSelectionModel::ClearAndSelect
                                        : QItemSelectionModel::Select);
}

void MainWindow::addPictures()
{
    for (const QString& path : m_prompts.OpenFiles(this, PictureFilters)) {
        if (storablePath(path))
            m_state.pictures().append(path);
    }
}

void MainWindow::addDroppedFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (storablePath(path) && Paths::FileExists(path))
            m_state.pictures().append(path);
    }
}

void MainWindow::deleteSelection()
{
    // Last run first, each run of adjacent rows in one removal, so that the rows still to go keep their numbers.
    const QList<int> selected = pictureList->selectedRows();
    for (qsizetype end = selected.size(); end > 0;) {
        qsizetype start = end - 1;
        while (start > 0 && selected[start - 1] == selected[start] - 1)
            --start;
        m_state.pictures().removeRows(selected[start], int(end - start));
        end = start;
    }
}

void MainWindow::listKeyPressed(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        showSlideShow();
        return;
    }
    if (key != Qt::Key_Delete)
        return;
    const int i = selectedRow();
    if (i >= 0)
        m_state.pictures().remove(i);
    // The preview moves to the entry that stood before the deleted one, without selecting it.
    if (i <= 0)
        previewFile(QString());
    else
        previewFile(m_state.pictures().path(i - 1));
}

void MainWindow::moveDraggedEntries(int targetRow)
{
    const int from = selectedRow();
    if (from < 0)
        return;
    // Below the last entry the dragged entry goes to the end of the list.
    const int to = targetRow < 0 ? m_state.pictures().count() - 1 : targetRow;
    if (to == from)
        return;
    if (m_state.pictures().move(from, to))
        pictureList->setCurrentRow(to, QItemSelectionModel::ClearAndSelect);
}

void MainWindow::previewSelectedEntry()
{
    const int row = selectedRow();
    if (row >= 0)
        previewFile(m_state.pictures().path(row));
}

void MainWindow::selectShownEntry(int row)
{
    pictureList->setSelectionMode(QAbstractItemView::SingleSelection);
    selectRow(row);
}

void MainWindow::showViewerClosed()
{
    pictureList->setSelectionMode(m_state.rotation().isActive() ? QAbstractItemView::SingleSelection
                                                                : QAbstractItemView::ExtendedSelection);
}

void MainWindow::applySelectedEntry()
{
    // The entry becomes the rotation's current one and the wallpaper (or the open slide show's picture).
    m_state.chooseEntry(selectedRow());
}
