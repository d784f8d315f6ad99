#include "AppContext.h"

#include "platform/Paths.h"

QString AppContext::programFileName(const QString& extension) const
{
    if (filesFolder.isEmpty())
        return Paths::ChangeFileExt(exePath, extension);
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
