/*
 * Derives the program's file paths, its settings section and its instance key from the
 * executable's path, and makes the state from them and the services. makeState dereferences the
 * clock, so it must be set first.
 */
#include "AppContext.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

QString AppContext::programFileName(const QString& extension) const
{
    if (filesFolder.isEmpty()) {
        // Beside the executable, its extension replaced (appended when it has none).
        const QFileInfo exe(exePath);
        // Only the last extension is replaced: a.b.exe gives a.b.ini.
        return exe.dir().filePath(exe.completeBaseName() + extension);
    }
    return filesFolder + QLatin1Char('/') + Paths::BaseName(exePath) + extension;
}

ProgramFilePaths AppContext::files() const
{
    return {programFileName(QStringLiteral(".ini")), Paths::BaseName(exePath), programFileName(QStringLiteral(".bmp"))};
}

std::unique_ptr<ProgramState> AppContext::makeState() const
{
    return std::make_unique<ProgramState>(*clock, files(), wallpaper, monitors, inputActivity);
}

QString instanceClassName(const QString& exePath)
{
    return Paths::BaseName(exePath) + QLatin1Char('!');
}
