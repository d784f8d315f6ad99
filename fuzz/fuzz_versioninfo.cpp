// The About box reads the version block of an executable. The readers of ELF and PE files and of the block
// itself must stand any bytes: the input is tried both as a whole file and as a bare block.
#include "FuzzTemp.h"
#include "formats/VersionInfo.h"

#include <cstddef>
#include <cstdint>

namespace {

void QueryStandardKeys(const QByteArray& block)
{
    static const char* const keys[] = {"CompanyName",    "FileDescription",  "FileVersion", "InternalName",
                                       "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion",
                                       "Comments",       "LegalTrademarks"};
    if (const auto root = VersionInfo::QueryValue(block, QStringLiteral("\\")))
        VersionInfo::ValueText(*root);

    // The string tables the translation table names, and the one this program writes.
    QStringList tables{QStringLiteral("040C04E4")};
    if (const auto translation = VersionInfo::QueryValue(block, QStringLiteral("\\VarFileInfo\\Translation"))) {
        const QByteArray& pairs = translation->bytes;
        for (qsizetype i = 0; i + 4 <= pairs.size() && tables.size() < 4; i += 4) {
            const auto word = [&](qsizetype at) { return uint(uchar(pairs[at])) | uint(uchar(pairs[at + 1])) << 8; };
            tables.append(
                QStringLiteral("%1%2").arg(word(i), 4, 16, QLatin1Char('0')).arg(word(i + 2), 4, 16, QLatin1Char('0')));
        }
    }
    for (const QString& table : tables) {
        for (const char* key : keys) {
            const auto value = VersionInfo::QueryValue(
                block, QStringLiteral("\\StringFileInfo\\%1\\%2").arg(table, QLatin1String(key)));
            if (value) {
                VersionInfo::ValueText(*value);
                VersionInfo::ValueText(*value, 3);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString path = FuzzTemp::WriteFile(QStringLiteral("program"), bytes);
    const QByteArray fileBlock = VersionInfo::FileVersionData(path);
    QueryStandardKeys(fileBlock);
    VersionInfo::FileIcon(path);

    QueryStandardKeys(bytes);
    return 0;
}
