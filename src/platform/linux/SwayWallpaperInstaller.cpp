/*
 * Sets a picture as the background on sway by running swaymsg with its path, or with the path of a
 * symbolic link to it when the path has characters sway would act on. When no usable link can be
 * made, it returns without running the command.
 */
#include "SwayWallpaperInstaller.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

SwayWallpaperInstaller::SwayWallpaperInstaller(std::shared_ptr<CommandRunner> runner, const QString& aliasFolder)
    : m_runner(std::move(runner)), m_aliasFolder(aliasFolder)
{}

bool SwayWallpaperInstaller::IsPlainPath(const QString& path)
{
    // A "-" is allowed further on in a path, but at the start it could be read as an option.
    if (path.isEmpty() || path.startsWith(u'-')) {
        return false;
    }
    for (const QChar c : path) {
        if (!c.isLetterOrNumber() && !QStringView(u"/._-+@:").contains(c)) {
            return false;
        }
    }
    return true;
}

void SwayWallpaperInstaller::Install(const QString& bmpPath)
{
    QString target = bmpPath;
    if (!IsPlainPath(bmpPath)) {
        if (m_aliasFolder.isEmpty()) {
            return;
        }
        target = m_aliasFolder + u'/' + AliasName();
        // The folder is part of the target, so a space in its name rules the link out too.
        if (!IsPlainPath(target)) {
            return;
        }
        // Replace whatever the name held, then link it to the picture (an absolute target, so the link holds
        // from anywhere).
        const QFileInfo existing(target);
        // exists() follows links and is false for one whose picture is gone; isSymLink() catches
        // that, since link() fails on a name already taken.
        if ((existing.exists() || existing.isSymLink()) && !existing.isDir()) {
            QFile::remove(target);
        }
        if (!QFile::link(QFileInfo(bmpPath).absoluteFilePath(), target)) {
            return;
        }
    }
    m_runner->run(QStringLiteral("swaymsg"), {QStringLiteral("output"), QStringLiteral("*"), QStringLiteral("bg"),
                                              target, QStringLiteral("fill")});
}
