#include "Paths.h"

#include "FileAccess.h"

#include <QCoreApplication>

namespace Paths {

QString ApplicationExeName()
{
    return QCoreApplication::applicationFilePath();
}

QString ExtractFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ExtractFilePath(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ExtractFileExt(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < path.lastIndexOf(QLatin1Char('/')))
        return {};
    return path.mid(dot);
}

QString ChangeFileExt(const QString& path, const QString& ext)
{
    const QString current = ExtractFileExt(path);
    return path.left(path.size() - current.size()) + ext;
}

QString BaseName(const QString& path)
{
    const QString name = ExtractFileName(path);
    return name.left(name.size() - ExtractFileExt(name).size());
}

bool FileExists(const QString& path)
{
    return !path.isEmpty() && FileAccess::IsRegularFile(path);
}

} // namespace Paths
