#include "AppSettings.h"

#include "formats/IniFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The keys of the main section, in the order they are written.
namespace Key {
const QString Top = QStringLiteral("Top");
const QString Left = QStringLiteral("Left");
const QString Width = QStringLiteral("Width");
const QString Height = QStringLiteral("Height");
const QString WindowState = QStringLiteral("WindowState");
const QString Separ = QStringLiteral("Separ");
const QString Time = QStringLiteral("Time");
const QString InactiviteSec = QStringLiteral("InactiviteSec");
const QString Inactivity = QStringLiteral("Inactivity");
const QString Index = QStringLiteral("Index");
const QString Actif = QStringLiteral("Actif");
} // namespace Key

const QString FileListSection = QStringLiteral("FileList");

// A FileList key counts when it is a positive decimal number written without leading zeros.
bool listPosition(const QString& key, qulonglong& position)
{
    if (key.isEmpty() || key.size() > 18 || key.front() == QLatin1Char('0'))
        return false;
    for (const QChar c : key) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    position = key.toULongLong();
    return true;
}

// The list in the order of its numbers; empty values are skipped. Entries are taken one at a time from the
// file, so a long list is held once, here, and not also as a copy of the whole section.
QStringList readFileList(const IniFile& ini)
{
    std::vector<std::pair<qulonglong, QString>> entries;
    ini.ForEachValue(FileListSection, [&entries](const QString& key, const QString& value) {
        qulonglong position = 0;
        if (listPosition(key, position) && !value.isEmpty())
            entries.emplace_back(position, value);
    });
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList paths;
    paths.reserve(qsizetype(entries.size()));
    for (auto& entry : entries)
        paths.append(std::move(entry.second));
    return paths;
}

// The key's integer when the file gives a readable one: two different defaults come back alike only then.
std::optional<int> readOptionalInteger(const IniFile& ini, const QString& section, const QString& key)
{
    const int value = ini.ReadInteger(section, key, 0);
    if (value != ini.ReadInteger(section, key, 1))
        return std::nullopt;
    return value;
}

} // namespace

namespace SettingsFile {

AppSettings load(const QString& path, const QString& section, const AppSettings& defaults)
{
    const IniFile ini(path);
    AppSettings settings = defaults;
    WindowPlacement& placement = settings.placement;
    placement.top = ini.ReadInteger(section, Key::Top, placement.top);
    placement.left = ini.ReadInteger(section, Key::Left, placement.left);
    placement.width = ini.ReadInteger(section, Key::Width, placement.width);
    placement.height = ini.ReadInteger(section, Key::Height, placement.height);
    const int state = ini.ReadInteger(section, Key::WindowState, int(placement.state));
    // An unknown state opens the window normally.
    placement.state = state >= 0 && state <= 2 ? WindowShowState(state) : WindowShowState::Normal;
    if (const std::optional<int> width = readOptionalInteger(ini, section, Key::Separ))
        settings.panelWidth = width;
    // The product is kept exact: a period too long for 32 bits stays long instead of wrapping round.
    const int seconds = ini.ReadInteger(section, Key::Time, int(std::lround(defaults.periodMs / 1000)));
    settings.periodMs = double(qint64(seconds) * 1000);
    settings.inactivityDelaySeconds = ini.ReadInteger(section, Key::InactiviteSec, defaults.inactivityDelaySeconds);
    settings.inactivityWatch = ini.ReadBool(section, Key::Inactivity, defaults.inactivityWatch);
    settings.currentIndex = ini.ReadInteger(section, Key::Index, defaults.currentIndex);
    settings.rotationActive = ini.ReadBool(section, Key::Actif, defaults.rotationActive);
    // The list is the file's alone.
    settings.pictures = readFileList(ini);
    return settings;
}

bool save(const QString& path, const QString& section, const AppSettings& settings, QString* error)
{
    IniFile ini(path);
    const WindowPlacement& placement = settings.placement;
    ini.EraseSection(section);
    ini.WriteInteger(section, Key::Top, placement.top);
    ini.WriteInteger(section, Key::Left, placement.left);
    ini.WriteInteger(section, Key::Width, placement.width);
    ini.WriteInteger(section, Key::Height, placement.height);
    ini.WriteInteger(section, Key::WindowState, int(placement.state));
    ini.WriteInteger(section, Key::Separ, settings.panelWidth.value_or(0));
    // Seconds rounded to nearest, ties to even, as the period is held in milliseconds.
    const double seconds = std::nearbyint(settings.periodMs * 0.001);
    ini.WriteInteger(section, Key::Time, int(std::clamp(seconds, double(INT_MIN), double(INT_MAX))));
    ini.WriteInteger(section, Key::InactiviteSec, settings.inactivityDelaySeconds);
    ini.WriteBool(section, Key::Inactivity, settings.inactivityWatch);
    ini.WriteInteger(section, Key::Index, settings.currentIndex);
    ini.WriteBool(section, Key::Actif, settings.rotationActive);

    ini.EraseSection(FileListSection);
    for (qsizetype i = 0; i < settings.pictures.size(); ++i)
        ini.WriteString(FileListSection, QString::number(i + 1), settings.pictures.at(i));
    return ini.UpdateFile(error);
}

} // namespace SettingsFile
