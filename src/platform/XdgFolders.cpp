#include "XdgFolders.h"

#include <QDir>

namespace XdgFolders {

namespace {

QString withoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

QString ConfigHome(const QProcessEnvironment& env)
{
    const QString configured = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (configured.startsWith(QLatin1Char('/')))
        return withoutTrailingSlash(configured);
    QString home = env.value(QStringLiteral("HOME"));
    if (!home.startsWith(QLatin1Char('/')))
        home = QDir::homePath();
    return withoutTrailingSlash(home) + QStringLiteral("/.config");
}

} // namespace XdgFolders
