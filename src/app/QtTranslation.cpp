#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QtTranslation {

QString Folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallFrench(QCoreApplication& app, const QString& folder)
{
    // qtbase holds the widgets' texts; the translator lives as long as the application.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace QtTranslation
