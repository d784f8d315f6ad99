#pragma once

#include <QString>

// The fonts of a fresh Debian desktop and no others: the DejaVu faces of fonts-dejavu-core, whatever else the
// machine has. Every font family a window asks for that is not there ("MS Sans Serif", "Arial") falls back to
// DejaVu Sans, as on such a desktop.
namespace FreshDebianFonts {

// Before the application object exists: points fontconfig at a configuration without any font folder, written
// into folder (a temporary one), so that the system's fonts stay out.
bool Prepare(const QString& folder);

// Once the application object exists: adds the DejaVu faces. False when one is missing (fonts-dejavu-core).
bool Load();

} // namespace FreshDebianFonts
