#pragma once

#include <QLocalServer>
#include <QProcess>
#include <QString>

// A session bus of the test's own: dbus-daemon with the session configuration, stopped on destruction.
class PrivateDBus
{
public:
    PrivateDBus() = default;
    ~PrivateDBus();
    PrivateDBus(const PrivateDBus&) = delete;
    PrivateDBus& operator=(const PrivateDBus&) = delete;

    // False when dbus-daemon is missing or did not give its address in time.
    bool start(int timeoutMs = 5000);
    // The address as the daemon printed it ("unix:path=...,guid=...").
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// A session bus that hangs: a local socket that takes every connection and never answers a byte.
class SilentBus
{
public:
    // Listens at the path, or in the abstract namespace under that name.
    explicit SilentBus(const QString& name, bool abstract = false);
    bool isListening() const { return m_server.isListening(); }
    // The D-Bus address of the socket, escaped as addresses are.
    QString address() const;

private:
    QLocalServer m_server;
    QString m_name;
    bool m_abstract = false;
};
