#pragma once

#include <QFontMetrics>
#include <QString>

// Shortens a path to a width in pixels by replacing its leading folders with "...", step by step:
// /home/ana/Photos/plage.jpg, /.../ana/Photos/plage.jpg, /.../Photos/plage.jpg, /.../plage.jpg, .../plage.jpg,
// plage.jpg. The file name itself is never cut, so the result may stay wider than the limit.
QString MinimizeName(const QString& path, const QFontMetrics& metrics, int maxWidth);

// The same with any measure of a text's width.
template <typename Measure> QString MinimizeNameWith(const QString& path, Measure width, int maxWidth);

namespace MinimizeNameDetail {
// One shortening step of a folder part ("/a/b/" gives "/.../b/", "/.../b/" gives "/.../", ".../" gives "").
QString CutFirstDirectory(const QString& folder);
} // namespace MinimizeNameDetail

template <typename Measure> QString MinimizeNameWith(const QString& path, Measure width, int maxWidth)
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
            folder = MinimizeNameDetail::CutFirstDirectory(folder);
        result = folder + name;
    }
    return result;
}
