/*
 * Works out the configuration folder from the environment given, falling back to the process's own
 * home folder only when neither variable holds an absolute path.
 */
#include "XdgFolders.h"

#include "Paths.h"

#include <QDir>

namespace XdgFolders {

QString ConfigHome(const QProcessEnvironment& env)
{
    const QString configured = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (configured.startsWith(QLatin1Char('/')))
        return Paths::WithoutTrailingSlash(configured);
    QString home = env.value(QStringLiteral("HOME"));
    if (!home.startsWith(QLatin1Char('/')))
        home = QDir::homePath();
    return Paths::WithoutTrailingSlash(home) + QStringLiteral("/.config");
}

} // namespace XdgFolders
