#pragma once

#include "core/InactivityWatch.h"
#include "core/PictureList.h"
#include "core/RotationScheduler.h"
#include "core/WallpaperPipeline.h"

class Clock;
class InputActivitySource;
class WallpaperInstaller;

// The program's state beneath its windows: the user's pictures, the rotation over them, the inactivity watch and
// the wallpaper pipeline. The program makes one and hands it to its windows, which show it and drive it; it
// outlives them.
class ProgramState
{
public:
    // The clock, the input source and the installer must outlive the state; the source and the installer may be
    // null (no desktop-wide input watch; the wallpaper file is written and nothing more).
    ProgramState(const Clock& clock, InputActivitySource* inputActivity, WallpaperInstaller* installer,
                 std::function<QString()> wallpaperFile, std::function<MonitorLayout()> monitorLayout);

    PictureList& pictures() { return m_pictures; }
    RotationScheduler& rotation() { return m_rotation; }
    InactivityWatch& inactivity() { return m_inactivity; }
    WallpaperPipeline& pipeline() { return m_pipeline; }

private:
    // The rotation reads the pictures: they are made first and go last.
    PictureList m_pictures;
    RotationScheduler m_rotation;
    InactivityWatch m_inactivity;
    WallpaperPipeline m_pipeline;
};
