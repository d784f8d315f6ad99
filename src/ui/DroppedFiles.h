#pragma once

#include <QStringList>

class QMimeData;

// What a drag and drop from a file manager carries: its addresses ("text/uri-list"), of which only local files
// are kept. The drop's text comes from another program, so any bytes must be read without harm.
namespace DroppedFiles {

// The local files of a drop, in the order the drop lists them; other addresses are left out. Empty for a null
// drop or one without addresses.
QStringList LocalFiles(const QMimeData* data);

} // namespace DroppedFiles
