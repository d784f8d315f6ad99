#pragma once

#include "WallpaperInstaller.h"

#include <QProcessEnvironment>

#include <memory>

// Picks the installer for the desktop described by the environment (XDG_CURRENT_DESKTOP, DESKTOP_SESSION,
// SWAYSOCK, WAYLAND_DISPLAY, DISPLAY). Depends on nothing but env, so it is the same wherever it runs; the
// external programs it may start later see env as their environment. Never returns null: an unknown desktop
// gets an installer that does nothing.
std::unique_ptr<WallpaperInstaller> CreateWallpaperInstaller(const QProcessEnvironment& env);
