#pragma once

#include <QString>

class QCoreApplication;

// Qt's own texts (the file dialog's "Ouvrir" and "Annuler", the message boxes' buttons, the edit fields' menus)
// in French, from Qt's translations (Debian package qt6-translations-l10n). The program speaks French whatever
// the session's language, so the French catalogue is loaded regardless of the locale.
namespace QtTranslation {

// The folder Qt's translations are installed in.
QString Folder();

// Loads Qt's French catalogue from folder and installs it in the application; false when it is missing or
// unreadable, and Qt's dialogs stay in English.
bool InstallFrench(QCoreApplication& app, const QString& folder = Folder());

} // namespace QtTranslation
