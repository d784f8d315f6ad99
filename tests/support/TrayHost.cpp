/*
 * Runs `trayer` as a child process on the given display and takes it as ready only when the X
 * server names an owner for the tray selection. start() ends an earlier run, launches the program,
 * then alternates between isOwned() and a short wait on the process until the selection is owned,
 * the process exits or the time runs out.
 */
#include "TrayHost.h"
#include "ProcessWaits.h"
#include "X11Connection.h"

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>

TrayHost::TrayHost(const QProcessEnvironment& display) : m_env(display)
{}

TrayHost::~TrayHost()
{
    stop();
}

bool TrayHost::start(int timeoutMs)
{
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(m_env);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--widthtype"),
                      QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("200"),
                      QStringLiteral("--height"), QStringLiteral("24")});
    if (!m_process->waitForStarted(timeoutMs))
        return false;
    // A fresh limit: the launch above and the wait for the selection may each take timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (isOwned())
            return true;
        // Also the pause between two polls.
        if (m_process->waitForFinished(50))
            return false;
    }
    return false;
}

void TrayHost::stop()
{
    if (m_process)
        stopProcess(*m_process, 3000);
    m_process.reset();
}

bool TrayHost::isOwned() const
{
    const Xcb::Connection connection = connectToX(m_env.value(QStringLiteral("DISPLAY")));
    if (!connection)
        return false;
    xcb_connection_t* c = connection.get();
    // If no client has made the atom, nobody can own the selection, and asking this way does not
    // create it.
    const xcb_atom_t selection = internAtom(c, "_NET_SYSTEM_TRAY_S0", true);
    if (selection == XCB_ATOM_NONE)
        return false;
    const Xcb::Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}
