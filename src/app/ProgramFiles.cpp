/*
 * Chooses the folder for the program's files and builds the settings and wallpaper paths in it.
 * ProgramFilesFolder takes the executable's folder if it passes the checks, else it creates and
 * returns the configuration folder. Nothing is cached: SettingsPath and WallpaperPath each repeat
 * the choice, including the write test.
 */
#include "ProgramFiles.h"

#include "platform/Paths.h"
#include "platform/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProgramFiles {

namespace {

// Creates folder and its missing parents, each new one readable by the user alone.
bool makePrivateFolder(const QString& folder)
{
    // Drops a trailing slash, which would otherwise make the first step up yield the same folder
    // again.
    const QString clean = QDir::cleanPath(folder);
    QStringList missing;
    // Climbs to the nearest existing ancestor, prepending so that parents are created first. With
    // only /home/u present, /home/u/.config/quorvelle gives .config, then quorvelle.
    for (QString path = clean; !path.isEmpty() && !QFileInfo::exists(path); path = QFileInfo(path).path()) {
        missing.prepend(path);
        // The root and "." are their own parents; without this stop the climb would not end.
        if (path == QFileInfo(path).path())
            break;
    }
    for (const QString& path : missing) {
        // EEXIST is accepted because another process may create the folder after the check above.
        // The final isDir() rejects a plain file of that name.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(clean).isDir();
}

QString fileIn(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

bool CanCreateFilesIn(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (folder.isEmpty() || ::access(name.constData(), W_OK | X_OK) != 0)
        return false;
    // mkstemp writes the generated name over the X's in this buffer, so the same buffer then names
    // the file to unlink.
    QByteArray probe = name + "/.quorvelle-write-test-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

bool IsInstalledCopy(const QString& exePath)
{
    const QString exeFolder = Paths::ExtractFilePath(exePath);
    return !exeFolder.isEmpty() && QFileInfo(exeFolder + QLatin1String(InstallMarker)).isFile();
}

QString ConfigFolder(const QProcessEnvironment& env)
{
    return XdgFolders::ConfigHome(env) + QStringLiteral("/quorvelle");
}

QString ProgramFilesFolder(const QString& exePath, const QProcessEnvironment& env, const WritableCheck& writable)
{
    const QString exeFolder = Paths::WithoutTrailingSlash(Paths::ExtractFilePath(exePath));
    // The writable test comes last, so no probe file is created in an installed copy's folder.
    if (!exeFolder.isEmpty() && !IsInstalledCopy(exePath) && writable(exeFolder))
        return exeFolder;
    const QString config = ConfigFolder(env);
    // A failure shows later, when the settings or the wallpaper cannot be written there.
    makePrivateFolder(config);
    return config;
}

QString ProgramFilesFolder(const QString& exePath, const QProcessEnvironment& env)
{
    return ProgramFilesFolder(exePath, env, CanCreateFilesIn);
}

QString SettingsPath(const QString& exePath, const QProcessEnvironment& env)
{
    return fileIn(ProgramFilesFolder(exePath, env), Paths::BaseName(exePath) + QStringLiteral(".ini"));
}

QString WallpaperPath(const QString& exePath, const QProcessEnvironment& env)
{
    return fileIn(ProgramFilesFolder(exePath, env), Paths::BaseName(exePath) + QStringLiteral(".bmp"));
}

} // namespace ProgramFiles
