#include "platform/ScreenSaverRequestSources.h"

#include "X11ScreenSaverWatcher.h"

std::unique_ptr<ScreenSaverRequestSource> CreateScreenSaverRequestSource()
{
    // The X server's MIT-SCREEN-SAVER notices; elsewhere (Wayland) start() finds no X connection and refuses.
    return std::make_unique<X11ScreenSaverWatcher>();
}
