#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

class QLocalServer;

// One running copy per key and per user. The first copy listens on a local socket in a folder private to the
// user; a later start connects, asks it to restore its main window and ends. A socket left by a crashed copy
// is detected (nobody answers) and replaced.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // Where the private folder may be. The session's runtime folder when it is private to the user. Otherwise a
    // folder made with a random name in the temporary folder, its path recorded in a file of the user's cache
    // folder so that later starts find it: a fixed name in a folder that everybody may write could be taken in
    // advance by another user, and the program would then run without its guard.
    struct Places
    {
        QString runtimeFolder; // XDG_RUNTIME_DIR; empty when the session has none
        QString recordFile;    // the file naming the folder of our own; empty when there is no cache folder
        QString tempFolder;    // where that folder is made
    };

    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    SingleInstance(const QString& key, const Places& places, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Asks a running copy to restore itself. True when one answered the connection and got the request.
    bool ForwardToRunningCopy();
    // Starts listening for later starts. False when no private folder can be had or the socket cannot be made;
    // the program then runs without the single-instance guard.
    bool Listen();

    // The full path of the socket for this key; empty when no private folder can be had.
    QString SocketPath() const { return m_socketPath; }
    // The exact bytes a later start sends.
    static QByteArray RestoreRequest();

    // The places an environment gives: XDG_RUNTIME_DIR; the record in the cache folder (XDG_CACHE_HOME, else
    // ~/.cache), one per host as a home folder may be shared between machines; the temporary folder (TMPDIR,
    // else /tmp).
    static Places PlacesFor(const QProcessEnvironment& environment);
    static Places SystemPlaces();
    // The private folder for the socket; empty when none can be had. May make the folder and its record.
    static QString PrivateRuntimeFolder(const Places& places);
    static QString PrivateRuntimeFolder() { return PrivateRuntimeFolder(SystemPlaces()); }
    // The socket's file name for a key, inside the private folder.
    static QString SocketName(const QString& key);

Q_SIGNALS:
    void restoreRequested();

private:
    void acceptConnections();

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
};
