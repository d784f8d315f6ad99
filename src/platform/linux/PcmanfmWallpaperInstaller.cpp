#include "PcmanfmWallpaperInstaller.h"

#include <QDir>
#include <QSettings>

#include <utility>

namespace {
const QString LxqtProfile = QStringLiteral("pcmanfm-qt/lxqt");
} // namespace

std::unique_ptr<PcmanfmWallpaperInstaller> PcmanfmWallpaperInstaller::lxqt(std::shared_ptr<CommandRunner> runner,
                                                                           const QStringList& configFolders)
{
    return std::make_unique<PcmanfmWallpaperInstaller>(std::move(runner), QStringLiteral("pcmanfm-qt"),
                                                       QStringLiteral("lxqt"), configFolders);
}

std::unique_ptr<PcmanfmWallpaperInstaller> PcmanfmWallpaperInstaller::lxde(std::shared_ptr<CommandRunner> runner)
{
    return std::make_unique<PcmanfmWallpaperInstaller>(std::move(runner), QStringLiteral("pcmanfm"),
                                                       QStringLiteral("lxde"));
}

PcmanfmWallpaperInstaller::PcmanfmWallpaperInstaller(std::shared_ptr<CommandRunner> runner, const QString& program,
                                                     const QString& name, const QStringList& configFolders)
    : m_runner(std::move(runner)), m_program(program), m_name(name), m_configFolders(configFolders)
{}

void PcmanfmWallpaperInstaller::Install(const QString& bmpPath)
{
    // The desktop may skip a picture whose name it already shows, and ours never changes name. Naming it first
    // through "./" (the same file under a different name) makes the real name a change again, so the file is
    // read anew, without the desktop ever showing something else in between.
    const qsizetype nameStart = bmpPath.lastIndexOf(u'/') + 1;
    const QString sameFile = bmpPath.left(nameStart) + QStringLiteral("./") + bmpPath.mid(nameStart);
    const QString option = QStringLiteral("--set-wallpaper");
    QStringList first = {option, sameFile};
    if (!m_configFolders.isEmpty() && ShowsNoPicture(LxqtSettingsFile(m_configFolders))) {
        // Our picture has the screen's size: centred, it shows as it is.
        first << QStringLiteral("--wallpaper-mode") << QStringLiteral("center");
    }
    if (m_runner->run(m_program, first).ok()) {
        m_runner->run(m_program, {option, bmpPath});
    }
}

QString PcmanfmWallpaperInstaller::LxqtSettingsFile(const QStringList& configFolders)
{
    QString folder = configFolders.value(0) + u'/' + LxqtProfile;
    if (!QDir(folder).exists()) {
        for (const QString& candidate : configFolders.mid(1)) {
            if (QDir(candidate + u'/' + LxqtProfile).exists()) {
                folder = candidate + u'/' + LxqtProfile;
                break;
            }
        }
    }
    return folder + QStringLiteral("/settings.conf");
}

bool PcmanfmWallpaperInstaller::ShowsNoPicture(const QString& settingsFile)
{
    static const QStringList PictureModes = {QStringLiteral("stretch"), QStringLiteral("fit"), QStringLiteral("center"),
                                             QStringLiteral("tile"), QStringLiteral("zoom")};
    const QSettings settings(settingsFile, QSettings::IniFormat);
    return !PictureModes.contains(settings.value(QStringLiteral("Desktop/WallpaperMode")).toString());
}
