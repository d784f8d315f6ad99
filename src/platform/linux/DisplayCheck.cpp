/*
 * Tells before the user interface starts whether a display can be reached, and fills problem only
 * when the answer is false.
 */
#include "platform/DisplayCheck.h"

#include <xcb/xcb.h>

namespace DisplayCheck {

bool CanOpenDisplay(QString& problem)
{
    // Either variable skips the X probe, since the display may then not be an X server at all.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        problem = QStringLiteral("aucun affichage graphique (ni DISPLAY ni WAYLAND_DISPLAY n'est défini)");
        return false;
    }
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    // A connection in error state must still be disconnected to free it.
    if (connection)
        xcb_disconnect(connection);
    if (!ok)
        problem = QStringLiteral("impossible d'ouvrir l'affichage %1").arg(QString::fromLocal8Bit(display));
    return ok;
}

} // namespace DisplayCheck
