#pragma once

namespace WindowSystem {

// Sends the window requests the toolkit has buffered (moves, resizes, state changes) to the display server now,
// rather than when the event loop next runs: a long task that follows them would otherwise hold them back.
void FlushRequests();

} // namespace WindowSystem
