/*
 * Finds resources in a Windows executable by walking its headers and resource tree straight from
 * the file. The constructor runs ReadHeaders, which keeps the section table and the place of the
 * resource directory; when a check fails on the way, neither is set and lookups return nothing.
 * Resource goes down the tree with ReadDirectory, one level per call, and both turn image
 * addresses into file bytes through ReadRva. Offsets within the tree count from the start of the
 * resource directory, but the address of the data itself counts from the start of the image.
 */
#include "PeFile.h"

namespace {
constexpr quint32 SectionHeaderSize = 40;
constexpr quint32 ResourceDirectoryIndex = 2;
constexpr quint32 HighBit = 0x80000000u;
// No real image has more; it bounds what a damaged header can make us read.
constexpr quint32 MaxDirectoryEntries = 4096;
} // namespace

PeFile::PeFile(const QString& path) : m_file(path)
{
    ReadHeaders();
}

void PeFile::ReadHeaders()
{
    const auto dos = m_file.Read(0, 64);
    if (!dos || !dos->startsWith("MZ"))
        return;
    // The field at 0x3C takes the last four of the 64 bytes read and gives the file offset of the
    // PE signature.
    const quint32 peOffset = *BinaryFile::U32(*dos, 0x3C);
    const auto coff = m_file.Read(peOffset, 24);
    if (!coff || !coff->startsWith(QByteArray("PE\0\0", 4)))
        return;
    const quint16 sectionCount = *BinaryFile::U16(*coff, 6);
    const quint16 optionalSize = *BinaryFile::U16(*coff, 20);
    // The 24 bytes are the signature and the 20-byte COFF header. The sum is made in 64 bits so
    // that a huge peOffset cannot wrap round.
    const auto optional = m_file.Read(quint64(peOffset) + 24, optionalSize);
    if (!optional)
        return;
    const auto magic = BinaryFile::U16(*optional, 0);
    if (!magic)
        return;
    quint32 countOffset = 0;
    if (*magic == 0x10B)
        countOffset = 92;
    else if (*magic == 0x20B)
        countOffset = 108;
    else
        return;
    const auto directoryCount = BinaryFile::U32(*optional, countOffset);
    if (!directoryCount || *directoryCount <= ResourceDirectoryIndex)
        return;
    // Eight bytes per directory, address then size, follow the count: the resource entry is at 92
    // + 4 + 16 = 112 in a 32-bit image and at 108 + 4 + 16 = 128 in a 64-bit one.
    const quint32 directoryOffset = countOffset + 4 + ResourceDirectoryIndex * 8;
    const auto resourceRva = BinaryFile::U32(*optional, directoryOffset);
    const auto resourceSize = BinaryFile::U32(*optional, directoryOffset + 4);
    if (!resourceRva || !resourceSize || *resourceRva == 0 || *resourceSize == 0)
        return;

    const auto table = m_file.Read(quint64(peOffset) + 24 + optionalSize, quint64(sectionCount) * SectionHeaderSize);
    if (!table)
        return;
    for (quint32 i = 0; i < sectionCount; ++i) {
        const quint64 at = quint64(i) * SectionHeaderSize;
        Section section;
        section.virtualSize = *BinaryFile::U32(*table, at + 8);
        section.virtualAddress = *BinaryFile::U32(*table, at + 12);
        section.rawSize = *BinaryFile::U32(*table, at + 16);
        section.rawOffset = *BinaryFile::U32(*table, at + 20);
        m_sections.append(section);
    }
    // Set only once the section table is read: HasResources tests this address, so each early
    // return above leaves it false.
    m_resourceRva = *resourceRva;
    m_resourceSize = *resourceSize;
}

std::optional<QByteArray> PeFile::ReadRva(quint32 rva, quint32 length) const
{
    for (const Section& section : m_sections) {
        if (rva < section.virtualAddress)
            continue;
        // Cannot go below zero after the test above. With rawSize 0x200 and start 0x1F0, a length
        // of 16 fits and 17 does not; testing start first keeps the subtraction below from
        // wrapping.
        const quint64 start = rva - section.virtualAddress;
        // Only the bytes stored in the file: the rest of a section's memory is zero-filled and holds no data.
        if (start >= section.rawSize || section.rawSize - start < length)
            continue;
        return m_file.Read(quint64(section.rawOffset) + start, length);
    }
    return std::nullopt;
}

std::optional<QList<PeFile::DirectoryEntry>> PeFile::ReadDirectory(quint32 offset) const
{
    if (offset >= m_resourceSize || m_resourceSize - offset < 16)
        return std::nullopt;
    const auto header = ReadRva(m_resourceRva + offset, 16);
    if (!header)
        return std::nullopt;
    const quint32 count = quint32(*BinaryFile::U16(*header, 12)) + *BinaryFile::U16(*header, 14);
    // The header's two counts, named and numbered entries, are added up. Both limits come before
    // the read, so count * 8 stays within 32768 and the entries end inside the resource data.
    if (count > MaxDirectoryEntries || (m_resourceSize - offset - 16) / 8 < count)
        return std::nullopt;
    const auto raw = ReadRva(m_resourceRva + offset + 16, count * 8);
    if (!raw)
        return std::nullopt;
    QList<DirectoryEntry> entries;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 name = *BinaryFile::U32(*raw, i * 8);
        const quint32 target = *BinaryFile::U32(*raw, i * 8 + 4);
        DirectoryEntry entry;
        // The high bits are flags and the low 31 bits the values: a target of 0x80000018 is a
        // subdirectory at offset 0x18. For a named entry the low bits locate a string, so id means
        // something only when named is false.
        entry.named = (name & HighBit) != 0;
        entry.id = name & ~HighBit;
        entry.subdirectory = (target & HighBit) != 0;
        entry.offset = target & ~HighBit;
        entries.append(entry);
    }
    return entries;
}

std::optional<QByteArray> PeFile::Resource(quint32 type, std::optional<quint32> id, quint32 maxSize) const
{
    if (!HasResources())
        return std::nullopt;
    // Three levels: type, name, language. Each level is read once, so a damaged tree cannot make us loop.
    const auto types = ReadDirectory(0);
    if (!types)
        return std::nullopt;
    const auto typeEntry =
        std::find_if(types->begin(), types->end(), [&](const DirectoryEntry& e) { return !e.named && e.id == type; });
    if (typeEntry == types->end() || !typeEntry->subdirectory)
        return std::nullopt;
    const auto names = ReadDirectory(typeEntry->offset);
    if (!names || names->isEmpty())
        return std::nullopt;
    // Without an id the first entry is taken, whether it is named or numbered.
    auto nameEntry = names->begin();
    if (id)
        nameEntry = std::find_if(names->begin(), names->end(),
                                 [&](const DirectoryEntry& e) { return !e.named && e.id == *id; });
    if (nameEntry == names->end() || !nameEntry->subdirectory)
        return std::nullopt;
    const auto languages = ReadDirectory(nameEntry->offset);
    if (!languages || languages->isEmpty() || languages->first().subdirectory)
        return std::nullopt;
    const quint32 leaf = languages->first().offset;
    if (leaf >= m_resourceSize || m_resourceSize - leaf < 16)
        return std::nullopt;
    const auto dataEntry = ReadRva(m_resourceRva + leaf, 16);
    if (!dataEntry)
        return std::nullopt;
    // This is an address in the image, not an offset in the resource data, so it goes to ReadRva
    // without m_resourceRva added.
    const quint32 dataRva = *BinaryFile::U32(*dataEntry, 0);
    const quint32 dataSize = *BinaryFile::U32(*dataEntry, 4);
    if (dataSize > maxSize)
        return std::nullopt;
    return ReadRva(dataRva, dataSize);
}
