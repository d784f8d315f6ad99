#pragma once

#include "RotationRecorder.h"

#include <QList>
#include <QRgb>
#include <QSize>

class DesktopSession;

// The program rotating the wallpaper on a real desktop, watched from outside: three pictures of one solid colour
// each, at the screen's size, changed every 2 s, with a tray on the screen so that the main window stays hidden
// and nothing but the desktop shows at the screen's middle.
namespace DesktopRotation {

// The pictures' colours, in the list's order.
QList<QRgb> colours();

// Waits until the desktop shows one steady colour at the screen's middle (its own background, in the mode the
// test chose); that colour, or nothing when the desktop did not settle in time.
std::optional<QRgb> waitForDesktop(const QString& display, int timeoutMs = 30000);

// Starts the program in the session and records `changes` changes of its wallpaper. The recording fails (and
// says so in the result's problems) when the program did not make that many changes in time.
RotationRecorder::Result run(DesktopSession& session, const QString& display, QSize screen, int changes);

// One line for a failure message: "shown 5 of 6, 1 flash: ...".
QString describe(const RotationRecorder::Result& result);

} // namespace DesktopRotation
