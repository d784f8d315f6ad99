#include "XfceWallpaperInstaller.h"

#include <utility>

namespace {
const QString Program = QStringLiteral("xfconf-query");
const QString Channel = QStringLiteral("xfce4-desktop");
} // namespace

XfceWallpaperInstaller::XfceWallpaperInstaller(std::shared_ptr<CommandRunner> runner) : m_runner(std::move(runner))
{}

void XfceWallpaperInstaller::Install(const QString& bmpPath)
{
    const CommandRunner::Result list = m_runner->run(Program, {QStringLiteral("-c"), Channel, QStringLiteral("-l")});
    if (!list.ok()) {
        return;
    }
    for (const QByteArray& line : list.output.split('\n')) {
        const QString property = QString::fromUtf8(line).trimmed();
        if (!property.endsWith(QLatin1String("/last-image"))) {
            continue;
        }
        // xfdesktop reloads when the property changes; the file name is always the same, so the property goes
        // through an empty value first to make the second write a change.
        const QStringList set = {QStringLiteral("-c"), Channel, QStringLiteral("-p"), property, QStringLiteral("-s")};
        if (m_runner->run(Program, set + QStringList{QString()}).ok()) {
            m_runner->run(Program, set + QStringList{bmpPath});
        }
    }
}
