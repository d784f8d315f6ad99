#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per key and per user. The first copy listens on a local socket in a folder private to the
// user; a later start connects, asks it to restore its main window and ends. A socket left by a crashed copy
// is detected (nobody answers) and replaced.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Asks a running copy to restore itself. True when one answered the connection and got the request.
    bool ForwardToRunningCopy();
    // Starts listening for later starts. False when the private folder is unsafe or the socket cannot be made;
    // the program then runs without the single-instance guard.
    bool Listen();

    // The full path of the socket for this key; empty when no private folder can be had.
    QString SocketPath() const { return m_socketPath; }
    // The exact bytes a later start sends.
    static QByteArray RestoreRequest();

    static QString PrivateRuntimeFolder();
    // The socket's file name for a key, inside the private folder.
    static QString SocketName(const QString& key);

Q_SIGNALS:
    void restoreRequested();

private:
    void acceptConnections();

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
};
