// Loading and saving the settings file beside the executable.
#include "Unit1.h"
#include "core/InactivityWatch.h"

#include "controls/ChronoBar.h"
#include "platform/IniFile.h"

#include "listview/ImageListBox.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The keys of the main section, in the order they are written. Defaults that are fixed live here; the
// placement keys default to the current placement and Separ to half the window's width.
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
constexpr int DefaultTimeSeconds = 60;
constexpr int DefaultInactivitySeconds = 60;
constexpr int DefaultIndex = 0;
constexpr bool DefaultInactivity = false;
constexpr bool DefaultActif = false;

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

} // namespace

void TForm1::LoadSettings()
{
    const IniFile ini(SettingsFileName());
    const QString section = MainSectionName();

    setWindowState(Qt::WindowNoState);
    SavedPlacement.Top = ini.ReadInteger(section, Key::Top, SavedPlacement.Top);
    SavedPlacement.Left = ini.ReadInteger(section, Key::Left, SavedPlacement.Left);
    SavedPlacement.Width = ini.ReadInteger(section, Key::Width, SavedPlacement.Width);
    SavedPlacement.Height = ini.ReadInteger(section, Key::Height, SavedPlacement.Height);
    SetBounds(SavedPlacement.Left, SavedPlacement.Top, SavedPlacement.Width, SavedPlacement.Height);
    RememberPlacement();

    int state = ini.ReadInteger(section, Key::WindowState, SavedPlacement.WindowState);
    if (state < 0 || state > 2)
        state = 0; // an unknown state opens the window normally
    SavedPlacement.WindowState = state;
    setWindowState(state == 1 ? Qt::WindowMinimized : state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);

    SetPanelWidth(ini.ReadInteger(section, Key::Separ, width() / 2));
    // The product is kept exact: a period too long for 32 bits stays long instead of wrapping round.
    ChronoBar1->SetDuration(double(qint64(ini.ReadInteger(section, Key::Time, DefaultTimeSeconds)) * 1000));
    m_inactivityWatch->setDelaySeconds(ini.ReadInteger(section, Key::InactiviteSec, DefaultInactivitySeconds));
    m_inactivityWatch->setEnabled(ini.ReadBool(section, Key::Inactivity, DefaultInactivity));

    ListBox1->clear();
    ListBox1->addItems(readFileList(ini));

    FCurrentIndex = ini.ReadInteger(section, Key::Index, DefaultIndex);
    if (ListBox1->count() > 0) {
        const int row = FCurrentIndex >= 0 && FCurrentIndex < ListBox1->count() ? FCurrentIndex : 0;
        SetItemIndex(row);
        PreviewFile(ListBox1->item(row)->text());
    }
    ListBox1->viewport()->update();
    SpinEdit1Change();
    SetActive(ini.ReadBool(section, Key::Actif, DefaultActif));
}

void TForm1::SaveSettings()
{
    IniFile ini(SettingsFileName());
    const QString section = MainSectionName();

    ini.EraseSection(section);
    ini.WriteInteger(section, Key::Top, SavedPlacement.Top);
    ini.WriteInteger(section, Key::Left, SavedPlacement.Left);
    ini.WriteInteger(section, Key::Width, SavedPlacement.Width);
    ini.WriteInteger(section, Key::Height, SavedPlacement.Height);
    ini.WriteInteger(section, Key::WindowState, SavedPlacement.WindowState);
    ini.WriteInteger(section, Key::Separ, PanelWidth());
    // Seconds rounded to nearest, ties to even, as the period is held in milliseconds.
    const double seconds = std::nearbyint(ChronoBar1->Duration() * 0.001);
    ini.WriteInteger(section, Key::Time, int(std::clamp(seconds, double(INT_MIN), double(INT_MAX))));
    ini.WriteInteger(section, Key::InactiviteSec, m_inactivityWatch->delaySeconds());
    ini.WriteBool(section, Key::Inactivity, m_inactivityWatch->isEnabled());
    ini.WriteInteger(section, Key::Index, FCurrentIndex);
    ini.WriteBool(section, Key::Actif, FActive);

    ini.EraseSection(FileListSection);
    for (int i = 0; i < ListBox1->count(); ++i)
        ini.WriteString(FileListSection, QString::number(i + 1), ListBox1->item(i)->text());
    ini.UpdateFile();
}
