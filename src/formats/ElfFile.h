#pragma once

#include "BinaryFile.h"

#include <optional>

// The named sections of an ELF file (32 or 64 bits, either byte order), read from the file through its section
// header table. Every header field, offset and length is checked against the file before it is used.
class ElfFile
{
public:
    explicit ElfFile(const QString& path);

    bool IsElf() const { return m_elf; }
    // The file bytes of the first section of that name, or nothing when there is none, it has no bytes in the
    // file, or it is longer than maxSize.
    std::optional<QByteArray> Section(const QByteArray& name, quint64 maxSize) const;

private:
    struct Header
    {
        quint32 name = 0;
        quint32 type = 0;
        quint64 offset = 0;
        quint64 size = 0;
        quint32 link = 0;
    };
    std::optional<Header> SectionHeader(const QByteArray& table, quint64 index) const;

    BinaryFile m_file;
    bool m_elf = false;
    bool m_64 = false;
    bool m_bigEndian = false;
    quint64 m_tableOffset = 0;
    quint64 m_entrySize = 0;
    quint64 m_count = 0;
    quint32 m_namesIndex = 0;
};
