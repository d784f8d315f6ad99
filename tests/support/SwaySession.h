#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Debian's sway on its headless backend, with Xwayland, as a user's Wayland session: a runtime folder of its
// own, no input device of its own (input comes through the compositor's virtual keyboard, as wtype sends it).
// sway refuses to run as root: under root the session and the programs of the test run as "nobody".
class SwaySession
{
public:
    SwaySession();
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    // Starts sway and waits for its Wayland socket and its Xwayland display. False (with a warning) on failure.
    bool start();
    // The user the session runs as, for E2eProgram::setUser when the test is root; -1 when it is the test's own.
    int uid() const { return m_uid; }
    // WAYLAND_DISPLAY (an absolute path), DISPLAY (Xwayland) and the session's runtime folder.
    QProcessEnvironment environment() const { return m_env; }
    // The titles of the windows sway manages, Xwayland's included.
    QStringList windowTitles() const;
    // Runs a sway command (swaymsg), as "focus left".
    bool command(const QString& command) const;
    // Types text through the compositor's virtual keyboard.
    bool type(const QString& text) const;

private:
    QByteArray runTool(const QString& program, const QStringList& args) const;

    QTemporaryDir m_dir;
    int m_uid = -1;
    QProcessEnvironment m_env;
    std::unique_ptr<QProcess> m_sway;
};
