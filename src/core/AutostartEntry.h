#pragma once

#include <QByteArray>
#include <QString>

// Starting the program with the desktop session: an XDG autostart entry "<base name>.desktop" in the autostart
// folder of the user's configuration, whose Exec names the executable's full path.
class AutostartEntry
{
public:
    // configHome: the user's configuration folder; empty means $XDG_CONFIG_HOME (when absolute), else
    // ~/.config.
    explicit AutostartEntry(QString exePath, QString configHome = {});

    static QString DefaultConfigHome();

    // The executable's base name: it names the entry file and the errors.
    QString Name() const;
    QString FilePath() const;

    // True when the entry exists, is neither hidden nor disabled and its Exec is exactly one argument, the
    // executable's full path. False with "Type de données incorrect pour '<name>'" in error when a file of that
    // name exists but cannot be read as a desktop entry with an Exec key.
    bool IsEnabled(QString* error = nullptr) const;
    // on: writes the entry, creating the folder, replacing the file atomically; false on a failure, with "Erreur à
    // définition des données pour '<name>'" in error. off: removes the entry of that name, if any; whether the
    // removal succeeds is not checked.
    bool SetRunAtStartup(bool on, QString* error = nullptr) const;
    // The entry's text as it is written.
    QByteArray EntryText() const;

private:
    QString m_exePath;
    QString m_configHome;
};
