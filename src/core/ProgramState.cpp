#include "ProgramState.h"

ProgramState::ProgramState(const Clock& clock, InputActivitySource* inputActivity, WallpaperInstaller* installer,
                           std::function<QString()> wallpaperFile, std::function<MonitorLayout()> monitorLayout)
    : m_rotation(clock, m_pictures), m_inactivity(inputActivity),
      m_pipeline(installer, std::move(wallpaperFile), std::move(monitorLayout))
{}
