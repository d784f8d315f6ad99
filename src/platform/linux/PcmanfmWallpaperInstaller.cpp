#include "PcmanfmWallpaperInstaller.h"

#include <utility>

std::unique_ptr<PcmanfmWallpaperInstaller> PcmanfmWallpaperInstaller::lxqt(std::shared_ptr<CommandRunner> runner)
{
    return std::make_unique<PcmanfmWallpaperInstaller>(std::move(runner), QStringLiteral("pcmanfm-qt"),
                                                       QStringLiteral("lxqt"));
}

std::unique_ptr<PcmanfmWallpaperInstaller> PcmanfmWallpaperInstaller::lxde(std::shared_ptr<CommandRunner> runner)
{
    return std::make_unique<PcmanfmWallpaperInstaller>(std::move(runner), QStringLiteral("pcmanfm"),
                                                       QStringLiteral("lxde"));
}

PcmanfmWallpaperInstaller::PcmanfmWallpaperInstaller(std::shared_ptr<CommandRunner> runner, const QString& program,
                                                     const QString& name)
    : m_runner(std::move(runner)), m_program(program), m_name(name)
{}

void PcmanfmWallpaperInstaller::Install(const QString& bmpPath)
{
    // The desktop may skip a picture whose name it already shows, and ours never changes name. Naming it first
    // through "./" (the same file under a different name) makes the real name a change again, so the file is
    // read anew, without the desktop ever showing something else in between.
    const qsizetype nameStart = bmpPath.lastIndexOf(u'/') + 1;
    const QString sameFile = bmpPath.left(nameStart) + QStringLiteral("./") + bmpPath.mid(nameStart);
    const QString option = QStringLiteral("--set-wallpaper");
    if (m_runner->run(m_program, {option, sameFile}).ok()) {
        m_runner->run(m_program, {option, bmpPath});
    }
}
