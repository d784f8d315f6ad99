#pragma once

#include <QFontMetrics>
#include <QString>

// Elides a path from the left, a whole folder at a time, where Qt's own elision would cut letters: the path's
// leading folders give way to "..." step by step until it fits a width in pixels:
// /home/ana/Photos/plage.jpg, /.../ana/Photos/plage.jpg, /.../Photos/plage.jpg, /.../plage.jpg, .../plage.jpg,
// plage.jpg. The file name itself is never cut, so the result may stay wider than the limit.
namespace PathElider {

QString elideFolders(const QString& path, const QFontMetrics& metrics, int maxWidth);

// The same with any measure of a text's width.
template <typename Measure> QString elideFoldersWith(const QString& path, Measure width, int maxWidth);

// One step of a folder part ("/a/b/" gives "/.../b/", "/.../b/" gives "/.../", ".../" gives "").
QString cutFirstFolder(const QString& folder);

template <typename Measure> QString elideFoldersWith(const QString& path, Measure width, int maxWidth)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const QString rootEllipsis = QStringLiteral("/.../");
    QString result = path;
    while (!folder.isEmpty() && width(result) > maxWidth) {
        if (folder == rootEllipsis)
            folder = QStringLiteral(".../");
        else
            folder = cutFirstFolder(folder);
        result = folder + name;
    }
    return result;
}

} // namespace PathElider
