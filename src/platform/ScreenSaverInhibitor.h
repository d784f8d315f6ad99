#pragma once

#include <QString>

#include <memory>

// Holds off the desktop's screen saver while the program shows something full screen.
class ScreenSaverInhibitor
{
public:
    virtual ~ScreenSaverInhibitor() = default;
    // Asks the desktop not to start its screen saver until UnInhibit. Nothing more while already held.
    virtual void Inhibit(const QString& application, const QString& reason) = 0;
    // Lets the screen saver start again. Nothing when nothing is held.
    virtual void UnInhibit() = 0;
};

// The inhibitor of the running desktop; one that does nothing where the desktop offers none.
std::unique_ptr<ScreenSaverInhibitor> CreateScreenSaverInhibitor();
