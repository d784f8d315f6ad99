#pragma once

#include "BinaryFile.h"

#include <QList>

#include <optional>

// The resources of a Windows executable (PE/COFF, 32 or 64 bits), read from the file without loading it. Every
// header field, offset and length is checked against the file before it is used.
class PeFile
{
public:
    static constexpr quint32 RtIcon = 3;
    static constexpr quint32 RtGroupIcon = 14;
    static constexpr quint32 RtVersion = 16;

    explicit PeFile(const QString& path);

    // True when the file has PE headers and a resource directory.
    bool HasResources() const { return m_resourceRva != 0; }
    // The data of a resource of that type: the entry with that numeric id, or the first entry of the type when
    // no id is given; of its languages, the first. Nothing when it is missing or longer than maxSize.
    std::optional<QByteArray> Resource(quint32 type, std::optional<quint32> id, quint32 maxSize) const;

private:
    struct Section
    {
        quint32 virtualAddress = 0;
        quint32 virtualSize = 0;
        quint32 rawSize = 0;
        quint32 rawOffset = 0;
    };
    struct DirectoryEntry
    {
        bool named = false;
        quint32 id = 0;
        bool subdirectory = false;
        quint32 offset = 0;
    };

    void ReadHeaders();
    // The file bytes of an address range of the loaded image.
    std::optional<QByteArray> ReadRva(quint32 rva, quint32 length) const;
    // The entries of the resource directory at an offset from the start of the resource data.
    std::optional<QList<DirectoryEntry>> ReadDirectory(quint32 offset) const;

    BinaryFile m_file;
    QList<Section> m_sections;
    quint32 m_resourceRva = 0;
    quint32 m_resourceSize = 0;
};
