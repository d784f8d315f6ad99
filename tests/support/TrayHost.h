#pragma once

#include <QProcess>
#include <QProcessEnvironment>

#include <memory>

// A notification area on the test's X server: `trayer`, an XEmbed tray, running until stopped.
class TrayHost
{
public:
    explicit TrayHost(const QProcessEnvironment& display);
    ~TrayHost();

    // Starts the tray and waits until it owns the tray selection of screen 0.
    bool start(int timeoutMs = 10000);
    void stop();
    // True while some program owns _NET_SYSTEM_TRAY_S0 on the display.
    bool isOwned() const;

private:
    QProcessEnvironment m_env;
    std::unique_ptr<QProcess> m_process;
};
