// Settings files are edited by hand and may be anything: reading, editing and saving one must never crash,
// and saving must be stable: the sections the program does not own come back byte for byte on a second save.
#include "FuzzTemp.h"
#include "formats/IniFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = FuzzTemp::WriteFile(QStringLiteral("settings.ini"), bytes);

    // The integer rules on a few slices of the input, read as Latin-1 so every byte is a character.
    const QString text = QString::fromLatin1(bytes);
    int number = 0;
    IniFile::ParseInteger(text, number);
    for (qsizetype start = 0; start < text.size() && start < 64; start += 7)
        IniFile::ParseInteger(text.mid(start, 12), number);

    QByteArray firstSave;
    {
        IniFile ini(path);
        ini.ReadString(QStringLiteral("Quorvelle"), QStringLiteral("Dossier"), QString());
        ini.ReadInteger(QStringLiteral("Quorvelle"), QStringLiteral("Delai"), 5);
        ini.ReadBool(QStringLiteral("Quorvelle"), QStringLiteral("Actif"), true);
        const auto list = ini.ReadSectionValues(QStringLiteral("FileList"));
        for (const auto& entry : list)
            ini.ReadString(QStringLiteral("FileList"), entry.first, QString());

        // What the program does when it saves: its list replaced, its own keys written.
        ini.EraseSection(QStringLiteral("FileList"));
        for (int i = 0; i < 3 && i < list.size(); ++i)
            ini.WriteString(QStringLiteral("FileList"), QStringLiteral("File%1").arg(i), list[i].second);
        ini.WriteString(QStringLiteral("Quorvelle"), QStringLiteral("Dossier"), QStringLiteral("/tmp/images"));
        ini.WriteInteger(QStringLiteral("Quorvelle"), QStringLiteral("Delai"), -17);
        ini.WriteBool(QStringLiteral("Quorvelle"), QStringLiteral("Actif"), false);
        if (!ini.UpdateFile())
            return 0; // the folder is ours, but a refusal is an allowed answer
        firstSave = FuzzTemp::ReadFile(path);
    }

    // Read back: what was written is what is read, and saving again changes nothing.
    IniFile again(path);
    if (again.ReadString(QStringLiteral("Quorvelle"), QStringLiteral("Dossier"), QString()) !=
        QStringLiteral("/tmp/images"))
        FuzzTemp::Fail("written string not read back");
    if (again.ReadInteger(QStringLiteral("Quorvelle"), QStringLiteral("Delai"), 0) != -17)
        FuzzTemp::Fail("written integer not read back");
    if (again.ReadBool(QStringLiteral("Quorvelle"), QStringLiteral("Actif"), true))
        FuzzTemp::Fail("written bool not read back");
    if (!again.UpdateFile())
        return 0;
    if (FuzzTemp::ReadFile(path) != firstSave)
        FuzzTemp::Fail("a second save differs from the first");
    return 0;
}
