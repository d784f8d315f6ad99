/*
 * Builds PE, ELF, version and icon data by appending fields to byte arrays in file order. The Put
 * helpers write integers of growing width, each from two halves of the next smaller one, in either
 * byte order. Where a field refers to something further on, Pe and Elf work out the offsets first
 * and write afterwards, while EncodeNode goes back to fill in the length. What VersionBlock,
 * GroupIcon, DibIcon and PngIcon return is bare resource data, which a caller can hand to Pe
 * inside a Resource.
 */
#include "BinaryTestFiles.h"

#include <QBuffer>
#include <QImage>
#include <QMap>

namespace BinaryTestFiles {

namespace {

// Keeps only the low 16 bits of v, so callers can pass 32-bit sizes without a cast. 0x040C becomes
// the bytes 0C 04, or 04 0C when be is set.
void Put16(QByteArray& out, quint32 v, bool be = false)
{
    if (be) {
        out.append(char((v >> 8) & 0xFF));
        out.append(char(v & 0xFF));
    } else {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }
}
// Both the order of the halves and the order within each half follow be, so the flag must be
// passed down too.
void Put32(QByteArray& out, quint32 v, bool be = false)
{
    if (be) {
        Put16(out, v >> 16, true);
        Put16(out, v & 0xFFFF, true);
    } else {
        Put16(out, v & 0xFFFF);
        Put16(out, v >> 16);
    }
}
void Put64(QByteArray& out, quint64 v, bool be = false)
{
    if (be) {
        Put32(out, quint32(v >> 32), true);
        Put32(out, quint32(v), true);
    } else {
        Put32(out, quint32(v));
        Put32(out, quint32(v >> 32));
    }
}
// Overwrites four bytes in place, low byte first. The array must already reach at + 4, as nothing
// is appended.
void Set32(QByteArray& out, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xFF);
}
// Counts from the start of this array, so the padding is right in the finished file only if the
// array itself lands on a multiple of four there.
void Pad4(QByteArray& out)
{
    while (out.size() % 4 != 0)
        out.append('\0');
}
// The closing zero is a full 16-bit unit: "ab" gives 6 bytes.
QByteArray Utf16z(const QString& text)
{
    QByteArray out;
    for (QChar c : text)
        Put16(out, c.unicode());
    Put16(out, 0);
    return out;
}

} // namespace

// Writes length, value length, type and key, then the value and the children, each starting on a
// multiple of four. Every child is encoded in an array of its own and appended at such a boundary,
// so its inner padding stays right at any depth.
QByteArray EncodeNode(const VersionNode& node)
{
    QByteArray out;
    const QByteArray value = node.isText ? Utf16z(node.text) : node.binary;
    // Holds the place of the total length, which is known only once the children are in.
    Put16(out, 0);
    // Text is counted in UTF-16 units with its zero, binary data in bytes: "Wall" is stored as 5
    // although it takes 10 bytes.
    Put16(out, node.isText ? quint32(node.text.size() + 1) : quint32(node.binary.size()));
    Put16(out, node.isText ? 1 : 0);
    out.append(Utf16z(node.key));
    Pad4(out);
    out.append(value);
    for (const VersionNode& child : node.children) {
        // Padding comes before a child and not after it, so a node's length leaves out the gap
        // that follows it.
        Pad4(out);
        out.append(EncodeNode(child));
    }
    // Only 16 bits are stored, so a node with all its children must stay below 65536 bytes.
    out[0] = char(out.size() & 0xFF);
    out[1] = char((out.size() >> 8) & 0xFF);
    return out;
}

// Thirteen 32-bit fields, 52 bytes in all: the signature, the structure's version 1.0 and eleven
// zeros, so the file and product versions in it are zero.
QByteArray FixedFileInfo()
{
    QByteArray out;
    Put32(out, 0xFEEF04BD);
    Put32(out, 0x00010000);
    for (int i = 0; i < 11; ++i)
        Put32(out, 0);
    return out;
}

// Makes a root with two branches: the string tables, nested as table then key and value, and the
// translations as one binary value. The tree is built first and encoded in a single call, since
// every length depends on what lies below it.
QByteArray VersionBlock(const QList<QPair<QString, QList<QPair<QString, QString>>>>& tables,
                        const QList<QPair<quint16, quint16>>& translations)
{
    VersionNode root{QStringLiteral("VS_VERSION_INFO"), FixedFileInfo(), {}, false, {}};
    VersionNode strings{QStringLiteral("StringFileInfo"), {}, {}, true, {}};
    for (const auto& table : tables) {
        VersionNode t{table.first, {}, {}, true, {}};
        for (const auto& pair : table.second)
            t.children.append(VersionNode{pair.first, {}, pair.second, true, {}});
        strings.children.append(t);
    }
    QByteArray pairs;
    for (const auto& translation : translations) {
        // Each translation takes two 16-bit words, so two translations make a value of 8 bytes.
        Put16(pairs, translation.first);
        Put16(pairs, translation.second);
    }
    VersionNode vars{
        QStringLiteral("VarFileInfo"), {}, {}, true, {{QStringLiteral("Translation"), pairs, {}, false, {}}}};
    root.children = {strings, vars};
    return EncodeNode(root);
}

// Resources form a tree of three levels, type, id and language, whose leaves are data entries
// pointing at the bytes. The first half only computes offsets and the second writes in exactly the
// same order; a change to one half needs the same change in the other.
QByteArray Pe(const QList<Resource>& resources, bool pe32Plus)
{
    // The section lies at 0x200 in the file but is mapped at 0x1000. Offsets inside the
    // directories count from the section's start, while data entries hold addresses counted from
    // the image's start.
    constexpr quint32 SectionRva = 0x1000;
    constexpr quint32 SectionFileOffset = 0x200;
    // Resources grouped by type (types in the order of their first resource), as indices into the list.
    QList<quint32> types;
    QMap<quint32, QList<int>> byType;
    for (int i = 0; i < resources.size(); ++i) {
        if (!types.contains(resources[i].type))
            types.append(resources[i].type);
        byType[resources[i].type].append(i);
    }
    // Layout: all directories, then the data entries, then the data.
    quint32 at = 16 + 8 * quint32(types.size());
    // A directory takes 16 bytes plus 8 for each entry. With a single resource the root is at 0,
    // its type directory at 24, the language directory at 48, the data entry at 72 and the data at
    // 88.
    QMap<quint32, quint32> typeDirOffset;
    for (quint32 type : types) {
        typeDirOffset[type] = at;
        at += 16 + 8 * quint32(byType[type].size());
    }
    QList<quint32> languageDirOffset;
    for (int i = 0; i < resources.size(); ++i) {
        languageDirOffset.append(at);
        at += 16 + 8;
    }
    QList<quint32> dataEntryOffset;
    for (int i = 0; i < resources.size(); ++i) {
        dataEntryOffset.append(at);
        at += 16;
    }
    QList<quint32> dataOffset;
    for (const Resource& r : resources) {
        dataOffset.append(at);
        // Rounds up to a multiple of four, as Pad4 does when the data is written: 5 bytes at 88
        // end at 93, so the next data starts at 96.
        at = (at + quint32(r.data.size()) + 3) & ~3u;
    }
    const quint32 sectionSize = at;

    QByteArray rsrc;
    auto directoryHeader = [&](int idCount) {
        Put32(rsrc, 0);
        Put32(rsrc, 0);
        Put16(rsrc, 0);
        Put16(rsrc, 0);
        Put16(rsrc, 0);
        // The count goes into the field for numbered entries; the field before it, for named
        // entries, stays zero.
        Put16(rsrc, quint32(idCount));
    };
    directoryHeader(int(types.size()));
    for (quint32 type : types) {
        Put32(rsrc, type);
        // The high bit says that the offset leads to another directory and not to a data entry.
        Put32(rsrc, 0x80000000u | typeDirOffset[type]);
    }
    for (quint32 type : types) {
        directoryHeader(int(byType[type].size()));
        for (int index : byType[type]) {
            Put32(rsrc, resources[index].id);
            Put32(rsrc, 0x80000000u | languageDirOffset[index]);
        }
    }
    for (int i = 0; i < resources.size(); ++i) {
        directoryHeader(1);
        Put32(rsrc, 0x040C);
        // Without the high bit this offset is a leaf, which ends the descent.
        Put32(rsrc, dataEntryOffset[i]);
    }
    for (int i = 0; i < resources.size(); ++i) {
        Put32(rsrc, SectionRva + dataOffset[i]);
        Put32(rsrc, quint32(resources[i].data.size()));
        Put32(rsrc, 0);
        Put32(rsrc, 0);
    }
    for (const Resource& r : resources) {
        rsrc.append(r.data);
        Pad4(rsrc);
    }
    // Catches the computed layout and the written bytes drifting apart, which would leave every
    // later offset wrong.
    Q_ASSERT(quint32(rsrc.size()) == sectionSize);
    // The bytes in the file fill whole blocks of 512, so a section of 96 bytes takes 0x200. The
    // unpadded size is kept for the headers as well.
    const quint32 rawSize = (sectionSize + 0x1FF) & ~0x1FFu;
    rsrc.append(QByteArray(qsizetype(rawSize - sectionSize), '\0'));

    QByteArray file(0x40, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    // The field at 0x3C gives the position of the PE signature, which follows straight after the
    // 64-byte DOS header.
    Set32(file, 0x3C, 0x40);
    // The length is given because the literal holds zero bytes, at which a plain conversion would
    // stop.
    file.append(QByteArray("PE\0\0", 4));
    const quint32 optionalSize = pe32Plus ? 240 : 224;
    Put16(file, pe32Plus ? 0x8664 : 0x14C);
    Put16(file, 1);
    Put32(file, 0);
    Put32(file, 0);
    Put32(file, 0);
    Put16(file, optionalSize);
    Put16(file, 0x0022);
    const qsizetype optional = file.size();
    file.append(QByteArray(qsizetype(optionalSize), '\0'));
    file[optional] = char(0x0B);
    file[optional + 1] = char(pe32Plus ? 0x02 : 0x01);
    // The number of data directories sits further on in PE32+, whose header has wider fields.
    // Entries of 8 bytes follow the count, and the resource directory is the one at index 2, hence
    // the 2 * 8.
    const qsizetype countAt = optional + (pe32Plus ? 108 : 92);
    Set32(file, countAt, 16);
    Set32(file, countAt + 4 + 2 * 8, SectionRva);
    Set32(file, countAt + 4 + 2 * 8 + 4, sectionSize);
    QByteArray section(".rsrc\0\0\0", 8);
    Put32(section, sectionSize);
    Put32(section, SectionRva);
    Put32(section, rawSize);
    Put32(section, SectionFileOffset);
    Put32(section, 0);
    Put32(section, 0);
    Put16(section, 0);
    Put16(section, 0);
    Put32(section, 0x40000040);
    file.append(section);
    // The headers take 368 bytes for PE32+ and 352 for PE32, so the zeros up to 0x200 are never a
    // negative count.
    file.append(QByteArray(qsizetype(SectionFileOffset) - file.size(), '\0'));
    file.append(rsrc);
    return file;
}

// Each entry names its picture by id, so the same id must be given to the icon resource that holds
// the picture.
QByteArray GroupIcon(const QList<std::tuple<int, int, quint16>>& images)
{
    QByteArray out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, quint32(images.size()));
    for (const auto& [width, bits, id] : images) {
        // The size has one byte, in which 0 stands for 256: 48 is stored as 48, 256 as 0. Icons
        // are square here, so the width serves as height too.
        out.append(char(width >= 256 ? 0 : width));
        out.append(char(width >= 256 ? 0 : width));
        out.append('\0');
        out.append('\0');
        Put16(out, 1);
        Put16(out, quint32(bits));
        Put32(out, 0);
        Put16(out, id);
    }
    return out;
}

QByteArray DibIcon(int size, QColor colour)
{
    QByteArray out;
    Put32(out, 40);
    Put32(out, quint32(size));
    // An icon's header counts the colour rows and the mask rows together, so a 16-pixel icon
    // claims a height of 32.
    Put32(out, quint32(size * 2));
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    // Pixels are stored blue first. With one colour throughout, the bottom-up row order makes no
    // difference.
    for (int i = 0; i < size * size; ++i) {
        out.append(char(colour.blue()));
        out.append(char(colour.green()));
        out.append(char(colour.red()));
        out.append(char(0xFF));
    }
    // The mask: every pixel opaque; rows padded to four bytes.
    out.append(QByteArray(qsizetype(((size + 31) / 32) * 4 * size), '\0'));
    return out;
}

QByteArray PngIcon(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // The format must be named, since a buffer has no file name to take it from.
    image.save(&buffer, "PNG");
    return out;
}

// Lays out the header, the section bytes, the names and last the section table. The body is built
// before the header because the header holds the table's offset.
QByteArray Elf(const QList<QPair<QByteArray, QByteArray>>& sections, bool is64, bool be)
{
    const quint32 headerSize = is64 ? 64 : 52;
    const quint32 entrySize = is64 ? 64 : 40;
    // The leading zero byte makes name offset 0 the empty name, which the null section uses.
    QByteArray names("\0", 1);
    QList<quint32> nameOffsets;
    for (const auto& s : sections) {
        nameOffsets.append(quint32(names.size()));
        names.append(s.first);
        names.append('\0');
    }
    const quint32 namesName = quint32(names.size());
    names.append(".shstrtab");
    names.append('\0');

    QByteArray body;
    QList<quint32> offsets;
    for (const auto& s : sections) {
        // Alignment counts from the start of the file: after a 52-byte header four zeros are
        // added, so the first section starts at 56.
        while ((headerSize + body.size()) % 8 != 0)
            body.append('\0');
        offsets.append(headerSize + quint32(body.size()));
        body.append(s.second);
    }
    const quint32 namesOffset = headerSize + quint32(body.size());
    body.append(names);
    while ((headerSize + body.size()) % 8 != 0)
        body.append('\0');
    const quint32 tableOffset = headerSize + quint32(body.size());
    // The two extra entries are the null section at the front and the name table at the end. One
    // section gives a count of 3 and the name table index 2.
    const quint32 count = quint32(sections.size()) + 2;

    QByteArray header("\x7F"
                      "ELF",
                      4);
    header.append(char(is64 ? 2 : 1));
    header.append(char(be ? 2 : 1));
    header.append(char(1));
    header.append(QByteArray(9, '\0'));
    Put16(header, 2, be);
    Put16(header, is64 ? 0x3E : 0x03, be);
    Put32(header, 1, be);
    if (is64) {
        Put64(header, 0, be);
        Put64(header, 0, be);
        Put64(header, tableOffset, be);
    } else {
        Put32(header, 0, be);
        Put32(header, 0, be);
        Put32(header, tableOffset, be);
    }
    Put32(header, 0, be);
    Put16(header, headerSize, be);
    Put16(header, 0, be);
    Put16(header, 0, be);
    Put16(header, entrySize, be);
    Put16(header, count, be);
    Put16(header, count - 1, be);
    Q_ASSERT(quint32(header.size()) == headerSize);

    // The table starts with one entry of zeros, the null section that ELF reserves at index 0.
    QByteArray table(qsizetype(entrySize), '\0');
    // Addresses, offsets and sizes are 64 bits wide in one class and 32 in the other, while name
    // and type keep 32 in both.
    auto entry = [&](quint32 name, quint32 type, quint64 offset, quint64 size) {
        QByteArray e;
        Put32(e, name, be);
        Put32(e, type, be);
        if (is64) {
            Put64(e, 0, be);
            Put64(e, 0, be);
            Put64(e, offset, be);
            Put64(e, size, be);
            Put32(e, 0, be);
            Put32(e, 0, be);
            Put64(e, 1, be);
            Put64(e, 0, be);
        } else {
            Put32(e, 0, be);
            Put32(e, 0, be);
            Put32(e, quint32(offset), be);
            Put32(e, quint32(size), be);
            Put32(e, 0, be);
            Put32(e, 0, be);
            Put32(e, 1, be);
            Put32(e, 0, be);
        }
        table.append(e);
    };
    for (int i = 0; i < sections.size(); ++i)
        entry(nameOffsets[i], 1, offsets[i], quint64(sections[i].second.size()));
    // Must stay the last entry, because the header gives count - 1 as the index of the name table.
    entry(namesName, 3, namesOffset, quint64(names.size()));
    return header + body + table;
}

} // namespace BinaryTestFiles
