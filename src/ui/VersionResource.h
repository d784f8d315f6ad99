#pragma once

#include <QByteArray>
#include <QImage>

// The program's version block and icon, linked into the executable's own sections so that the About dialog
// reads them back from the file like those of any other program.
namespace VersionResource {

// The version block as linked: one translation, French (040C) with code page 1252 (04E4).
QByteArray Block();
// The program's 32 x 32 icon.
QImage Icon();

} // namespace VersionResource
