#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// A session manager of the test's own, speaking XSMP over ICE as the desktops' managers do on X11
// (ksmserver, xfce4-session, gnome-session for X11 clients). Programs started with SESSION_MANAGER set to
// address() register with it; endSession() asks them to save themselves as a logout does, die() ends them.
// It listens on a local socket only, and lives in the test's event loop. One at a time per process.
class FakeSessionManager : public QObject
{
    Q_OBJECT

public:
    FakeSessionManager();
    ~FakeSessionManager() override;

    // Starts listening. False (with a warning) when ICE or the session protocol could not be set up.
    bool start();
    // The value for SESSION_MANAGER.
    QString address() const { return m_address; }

    // Clients registered and still connected.
    int clientCount() const;
    // A logout: every client is asked to save itself, its data and its state (SmSaveBoth), with the session
    // shutting down and any interaction allowed, as managers ask at the user's logout.
    void endSession();
    // Every client is told to end.
    void die();

    // What the clients did in answer.
    int savesDone() const { return m_savesDone; }
    int failedSaves() const { return m_failedSaves; }
    int interactionRequests() const { return m_interactionRequests; }
    // The restart style hints the clients set (SmRestartIfRunning 0, ... SmRestartNever 3).
    QList<int> restartHints() const { return m_restartHints; }

private:
    struct Private;
    friend struct Private;
    std::unique_ptr<Private> d;
    QString m_address;
    int m_savesDone = 0;
    int m_failedSaves = 0;
    int m_interactionRequests = 0;
    QList<int> m_restartHints;
};
