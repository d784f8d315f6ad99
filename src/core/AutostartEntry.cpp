/*
 * Derives one desktop entry file from the executable's base name and the configuration folder,
 * then writes, removes or checks it. Writing builds the whole text in memory and hands it to an
 * atomic replace. Checking opens the file afresh at each call, parses its main group and compares
 * the split Exec line with the stored path, so nothing on disk is remembered between calls.
 */
#include "AutostartEntry.h"

#include "formats/DesktopEntry.h"
#include "platform/AtomicWrite.h"
#include "platform/FileAccess.h"
#include "platform/Paths.h"
#include "platform/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// An autostart entry is a few lines; anything much bigger is not one of ours.
constexpr qint64 MaxEntrySize = 1024 * 1024;
} // namespace

AutostartEntry::AutostartEntry(QString exePath, QString configHome)
    : m_exePath(std::move(exePath)), m_configHome(configHome.isEmpty() ? DefaultConfigHome() : std::move(configHome))
{}

QString AutostartEntry::DefaultConfigHome()
{
    return XdgFolders::ConfigHome(QProcessEnvironment::systemEnvironment());
}

QString AutostartEntry::Name() const
{
    return Paths::BaseName(m_exePath);
}

QString AutostartEntry::FilePath() const
{
    return m_configHome + QStringLiteral("/autostart/") + Name() + QStringLiteral(".desktop");
}

bool AutostartEntry::IsEnabled(QString* error) const
{
    const QString path = FilePath();
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; isSymLink() lets such a link go on
    // to the open instead of counting as absent.
    if (!info.exists() && !info.isSymLink())
        return false;
    const auto wrongType = [&] {
        if (error)
            *error = QStringLiteral("Type de données incorrect pour '%1'").arg(Name());
        return false;
    };
    QFile file;
    // The read below has the same bound, so a file that grows after this check still cannot fill
    // the memory.
    if (!FileAccess::OpenRegular(path, file) || file.size() > MaxEntrySize)
        return wrongType();
    const auto keys = DesktopEntry::ParseMainGroup(file.read(MaxEntrySize));
    if (!keys || !keys->contains(QStringLiteral("Exec")))
        return wrongType();
    // Only these exact lower-case values switch the entry off; a missing key gives an empty string
    // and leaves it on. Being off is a plain answer, so error stays untouched.
    if (keys->value(QStringLiteral("Hidden")) == QStringLiteral("true") ||
        keys->value(QStringLiteral("X-GNOME-Autostart-enabled")) == QStringLiteral("false"))
        return false;
    // The whole list is compared: the right path followed by an extra argument makes two items and
    // gives false.
    const auto arguments = DesktopEntry::SplitExec(keys->value(QStringLiteral("Exec")));
    return arguments && *arguments == QStringList{m_exePath};
}

QByteArray AutostartEntry::EntryText() const
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=") + DesktopEntry::EscapeString(Name()) + QLatin1Char('\n');
    // The order matters: the path is first quoted as one Exec argument, then that result is
    // escaped as a value of the file, like Name.
    text += QStringLiteral("Exec=") + DesktopEntry::EscapeString(DesktopEntry::QuoteExecArgument(m_exePath)) +
            QLatin1Char('\n');
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool AutostartEntry::SetRunAtStartup(bool on, QString* error) const
{
    const QString path = FilePath();
    if (!on) {
        QFile::remove(path);
        return true;
    }
    const bool written = QDir().mkpath(QFileInfo(path).path()) && AtomicWrite::Replace(path, EntryText());
    if (!written && error)
        *error = QStringLiteral("Erreur à définition des données pour '%1'").arg(Name());
    return written;
}
