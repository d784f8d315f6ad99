/*
 * Splits and trims paths as plain text, so those routines also work for files that do not exist.
 */
#include "Paths.h"

#include "FileAccess.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Paths {

QString ApplicationExeName()
{
    return QCoreApplication::applicationFilePath();
}

QString ExtractFileName(const QString& path)
{
    // Without a "/" lastIndexOf gives -1, so the whole path is the name and ExtractFilePath
    // returns an empty folder.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ExtractFilePath(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString WithoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString BaseName(const QString& path)
{
    return QFileInfo(ExtractFileName(path)).completeBaseName();
}

bool FileExists(const QString& path)
{
    return !path.isEmpty() && FileAccess::IsRegularFile(path);
}

} // namespace Paths
