/*
 * Finds a named section of an ELF file by way of its section header table. The constructor reads
 * the file header, settles word size, byte order and table position, and sets m_elf only as its
 * last step, so an early return leaves Section giving nothing. Section reads the table and the
 * names afresh on each call; both it and the constructor decode entries through SectionHeader.
 */
#include "ElfFile.h"

namespace {
constexpr quint32 ShtNobits = 8;
constexpr quint32 ShnXindex = 0xFFFF;
// Far beyond any real program; it bounds what a damaged header can make us read.
constexpr quint64 MaxSections = 1 << 16;
constexpr quint64 MaxNamesSize = 1 << 20;
} // namespace

ElfFile::ElfFile(const QString& path) : m_file(path)
{
    const auto ident = m_file.Read(0, 16);
    // The literal is split because "\x7FE" would be taken as one longer hex escape.
    if (!ident || !ident->startsWith("\x7F"
                                     "ELF"))
        return;
    const char elfClass = ident->at(4);
    const char data = ident->at(5);
    if ((elfClass != 1 && elfClass != 2) || (data != 1 && data != 2))
        return;
    m_64 = elfClass == 2;
    m_bigEndian = data == 2;
    // These lengths cover the last field read below (0x3E + 2 = 64, 0x32 + 2 = 52), so the integer
    // reads can be dereferenced unchecked.
    const auto header = m_file.Read(0, m_64 ? 64 : 52);
    if (!header)
        return;
    const bool be = m_bigEndian;
    quint16 count = 0;
    quint16 names = 0;
    if (m_64) {
        m_tableOffset = *BinaryFile::U64(*header, 0x28, be);
        m_entrySize = *BinaryFile::U16(*header, 0x3A, be);
        count = *BinaryFile::U16(*header, 0x3C, be);
        names = *BinaryFile::U16(*header, 0x3E, be);
    } else {
        m_tableOffset = *BinaryFile::U32(*header, 0x20, be);
        m_entrySize = *BinaryFile::U16(*header, 0x2E, be);
        count = *BinaryFile::U16(*header, 0x30, be);
        names = *BinaryFile::U16(*header, 0x32, be);
    }
    // The minimum entry size is what lets SectionHeader dereference its fields unchecked.
    if (m_tableOffset == 0 || m_entrySize < (m_64 ? 64u : 40u))
        return;
    m_count = count;
    m_namesIndex = names;
    // Large tables keep their real count and the names' index in the first section header.
    if (count == 0 || names == ShnXindex) {
        const auto first = m_file.Read(m_tableOffset, m_entrySize);
        if (!first)
            return;
        const auto zero = SectionHeader(*first, 0);
        if (!zero)
            return;
        if (count == 0)
            m_count = zero->size;
        if (names == ShnXindex)
            m_namesIndex = zero->link;
    }
    if (m_count == 0 || m_count > MaxSections)
        return;
    m_elf = true;
}

std::optional<ElfFile::Header> ElfFile::SectionHeader(const QByteArray& table, quint64 index) const
{
    // The product cannot overflow: the index stays below 65536 and the entry size comes from 16
    // bits.
    const quint64 at = index * m_entrySize;
    if (quint64(table.size()) < at || quint64(table.size()) - at < m_entrySize)
        return std::nullopt;
    const bool be = m_bigEndian;
    Header header;
    header.name = *BinaryFile::U32(table, at, be);
    header.type = *BinaryFile::U32(table, at + 4, be);
    if (m_64) {
        header.offset = *BinaryFile::U64(table, at + 24, be);
        header.size = *BinaryFile::U64(table, at + 32, be);
        header.link = *BinaryFile::U32(table, at + 40, be);
    } else {
        header.offset = *BinaryFile::U32(table, at + 16, be);
        header.size = *BinaryFile::U32(table, at + 20, be);
        header.link = *BinaryFile::U32(table, at + 24, be);
    }
    return header;
}

std::optional<QByteArray> ElfFile::Section(const QByteArray& name, quint64 maxSize) const
{
    if (!m_elf || m_namesIndex >= m_count)
        return std::nullopt;
    const auto table = m_file.Read(m_tableOffset, m_count * m_entrySize);
    if (!table)
        return std::nullopt;
    const auto namesHeader = SectionHeader(*table, m_namesIndex);
    if (!namesHeader || namesHeader->type == ShtNobits || namesHeader->size > MaxNamesSize)
        return std::nullopt;
    const auto names = m_file.Read(namesHeader->offset, namesHeader->size);
    if (!names)
        return std::nullopt;
    // Entry 0 is reserved in ELF and names no section.
    for (quint64 i = 1; i < m_count; ++i) {
        const auto header = SectionHeader(*table, i);
        // An entry with a bad name offset is passed over; it does not end the search.
        if (!header || header->name >= quint64(names->size()))
            continue;
        const qsizetype end = names->indexOf('\0', qsizetype(header->name));
        if (end < 0)
            continue;
        // The name runs from its offset to the next zero byte, so names may share storage: offset
        // 5 in ".rela.text" reads as ".text".
        if (names->mid(qsizetype(header->name), end - qsizetype(header->name)) != name)
            continue;
        // The first match decides: if it is too long or has no file bytes, no later section of
        // that name is tried.
        if (header->type == ShtNobits || header->size > maxSize)
            return std::nullopt;
        return m_file.Read(header->offset, header->size);
    }
    return std::nullopt;
}
