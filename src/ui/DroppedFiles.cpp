/*
 * Extracts local file paths from drag-and-drop data, keeping their order and any duplicates;
 * existence is not checked.
 */
#include "DroppedFiles.h"

#include <QMimeData>
#include <QUrl>

QStringList DroppedFiles::LocalFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}
