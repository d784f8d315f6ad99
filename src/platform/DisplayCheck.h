#pragma once

#include <QString>

// Whether a graphical display can be reached before the toolkit tries (it would abort without one).
namespace DisplayCheck {

// True when the toolkit can start: a platform forced by QT_QPA_PLATFORM, a Wayland display, or an X server
// that accepts a connection. Otherwise false with a French explanation for standard error.
bool CanOpenDisplay(QString& problem);

} // namespace DisplayCheck
