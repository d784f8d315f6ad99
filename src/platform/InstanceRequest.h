#pragma once

// What a later start asks of the running copy (or, when none runs, of itself).
enum class InstanceRequest
{
    Show,      // the main window, as a start without a command asks
    Next,      // the next picture now, as the countdown's end does
    Start,     // rotation on
    Stop,      // rotation off
    SlideShow, // the full-screen viewer
};
