#pragma once

#include "ScreenSaverRequestSource.h"

#include <memory>

// Picks the screen-saver notice for the running session. Never returns null; a session that offers none gets
// a source that refuses to start. Call after the QGuiApplication exists.
std::unique_ptr<ScreenSaverRequestSource> CreateScreenSaverRequestSource();
