#pragma once

#include "InputActivitySource.h"

#include <memory>

// Picks the input watch for the running session: XInput2 on the X server when Qt runs on xcb, otherwise the
// desktop's idle monitor over D-Bus. Never returns null; a session without either gets a source that refuses
// to start. Call after the QGuiApplication exists.
std::unique_ptr<InputActivitySource> CreateInputActivitySource();
