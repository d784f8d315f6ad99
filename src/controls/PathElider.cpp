#include "PathElider.h"

namespace PathElider {

QString cutFirstFolder(const QString& folder)
{
    if (folder == QStringLiteral("/"))
        return {};
    QString rest = folder;
    const bool root = rest.startsWith(QLatin1Char('/'));
    if (root)
        rest.remove(0, 1);
    // An ellipsis put there by an earlier step goes first; a folder whose name starts with a dot is a folder.
    if (rest.startsWith(QStringLiteral(".../")))
        rest.remove(0, 4);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    rest = slash >= 0 ? QStringLiteral(".../") + rest.mid(slash + 1) : QString();
    return root ? QLatin1Char('/') + rest : rest;
}

QString elideFolders(const QString& path, const QFontMetrics& metrics, int maxWidth)
{
    return elideFoldersWith(
        path, [&metrics](const QString& text) { return metrics.horizontalAdvance(text); }, maxWidth);
}

} // namespace PathElider
