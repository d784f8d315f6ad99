/*
 * Ties the picture list, the rotation, the inactivity watch and the wallpaper service together and
 * carries their settings to and from the file. A due picture and one chosen by hand both end in
 * the wallpaper service, the first through a signal and the second by a direct call that also
 * restarts the period.
 */
#include "ProgramState.h"

ProgramState::ProgramState(const Clock& clock, ProgramFilePaths files, WallpaperInstaller* installer,
                           MonitorLayoutSource* monitors, InputActivitySource* inputActivity)
    : m_files(std::move(files)), m_rotation(clock, m_pictures), m_inactivity(inputActivity),
      m_wallpaper(clock, m_pictures, m_rotation, installer, m_files.wallpaper, monitors)
{
    QObject::connect(&m_rotation, &RotationScheduler::pictureDue, &m_wallpaper,
                     [this](int, const QString& path) { m_wallpaper.showOrInstall(path); });
}

ProgramState::~ProgramState()
{
    // This body runs before any member is destroyed, so the watch stops while the list and the
    // wallpaper service still exist.
    m_inactivity.setEnabled(false);
}

AppSettings ProgramState::loadSettings(const AppSettings& defaults)
{
    const AppSettings settings = SettingsFile::load(m_files.settings, m_files.section, defaults);
    m_rotation.setPeriodMs(settings.periodMs);
    // Set before the watch is switched on, since enabling starts the countdown with the delay
    // stored at that moment.
    m_inactivity.setDelaySeconds(settings.inactivityDelaySeconds);
    m_inactivity.setEnabled(settings.inactivityWatch);
    m_pictures.setPaths(settings.pictures);
    m_rotation.setCurrentIndex(settings.currentIndex);
    // Last, because switching on starts the period and sets its alarm: length, list and current
    // entry are then in place.
    m_rotation.setActive(settings.rotationActive);
    return settings;
}

bool ProgramState::saveSettings(const WindowPlacement& placement, int panelWidth, QString* error)
{
    AppSettings settings;
    settings.placement = placement;
    settings.panelWidth = panelWidth;
    settings.periodMs = m_rotation.periodMs();
    settings.inactivityDelaySeconds = m_inactivity.delaySeconds();
    settings.inactivityWatch = m_inactivity.isEnabled();
    settings.currentIndex = m_rotation.currentIndex();
    settings.rotationActive = m_rotation.isActive();
    settings.pictures = m_pictures.paths();
    return SettingsFile::save(m_files.settings, m_files.section, settings, error);
}

void ProgramState::chooseEntry(int row)
{
    if (row < 0 || row >= m_pictures.count())
        return;
    m_rotation.setCurrentIndex(row);
    m_wallpaper.showOrInstall(m_pictures.path(row));
    // Restarted after the picture is handled, so the time that took does not shorten the new
    // period.
    m_rotation.restartPeriod();
}

void ProgramState::applyShownEntry(int row)
{
    if (row < 0 || row >= m_pictures.count())
        return;
    m_rotation.setCurrentIndex(row);
    // Installs directly, where showOrInstall() could hand the picture back to the viewer.
    m_wallpaper.install(m_pictures.path(row));
    m_rotation.restartPeriod();
}
