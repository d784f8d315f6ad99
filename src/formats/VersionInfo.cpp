/*
 * Reads version blocks and icons out of executables and looks values up in a version block.
 * FileVersionData and FileIcon try the file as ELF first and otherwise as PE. QueryValue works on
 * the block's bytes alone: ReadNode decodes one node, FindChild steps through its children, and
 * each key of the path moves one level down. ValueText then turns the bytes of a found value into
 * a string.
 */
#include "VersionInfo.h"

#include "ElfFile.h"
#include "PeFile.h"

#include <cstdlib>

namespace VersionInfo {

namespace {

constexpr quint32 FixedFileInfoSignature = 0xFEEF04BD;
constexpr quint32 FixedFileInfoSize = 52;
// A node's length is 16 bits, so no block is longer; icons are bounded to keep a damaged file harmless.
constexpr quint32 MaxVersionSize = 0xFFFF;
constexpr quint32 MaxIconSize = 4 * 1024 * 1024;
constexpr int StandardIconSize = 32;

// Rounds up to a multiple of four: 10 becomes 12, and 12 stays 12.
quint64 Align4(quint64 offset)
{
    return (offset + 3) & ~quint64(3);
}

// One decoded node of a version block. The positions count from the start of the block, not of the
// parent, and end is exclusive. childrenStart may lie past end, which means there are no children.
struct Node
{
    quint64 start = 0;
    quint64 end = 0;
    QString key;
    quint64 valueStart = 0;
    quint64 valueSize = 0;
    int valueLength = 0;
    bool text = false;
    quint64 childrenStart = 0;
};

// The node at start, which must lie inside [start, limit).
std::optional<Node> ReadNode(const QByteArray& block, quint64 start, quint64 limit)
{
    const auto length = BinaryFile::U16(block, start);
    const auto valueLength = BinaryFile::U16(block, start + 2);
    const auto type = BinaryFile::U16(block, start + 4);
    // The length covers the node's own six-byte head, so a smaller one is refused; it would also
    // let FindChild stay in place for ever.
    if (!length || !valueLength || !type || *length < 6 || start + *length > limit)
        return std::nullopt;
    Node node;
    node.start = start;
    node.end = start + *length;
    quint64 at = start + 6;
    for (;;) {
        const auto c = BinaryFile::U16(block, at);
        if (!c || at + 2 > node.end)
            return std::nullopt;
        at += 2;
        if (*c == 0)
            break;
        node.key.append(QChar(*c));
    }
    node.text = *type == 1;
    node.valueLength = *valueLength;
    // With start 0 and the key "A", the terminating zero ends at 10 and the value starts at 12;
    // three characters of text take 6 bytes, so children start at 20. Padding can reach past the
    // node's end, hence the limit, which also keeps the subtraction below from wrapping.
    node.valueStart = std::min(Align4(at), node.end);
    // Text lengths count 16-bit characters. A length that runs past the node is cut at its end.
    node.valueSize =
        std::min<quint64>(node.text ? quint64(*valueLength) * 2 : *valueLength, node.end - node.valueStart);
    node.childrenStart = Align4(node.valueStart + node.valueSize);
    return node;
}

std::optional<Node> FindChild(const QByteArray& block, const Node& parent, const QString& key)
{
    quint64 at = parent.childrenStart;
    while (at + 6 <= parent.end) {
        const auto child = ReadNode(block, at, parent.end);
        // The next child's position comes from this one's length, so nothing after a damaged child
        // can be found.
        if (!child)
            return std::nullopt;
        if (child->key.compare(key, Qt::CaseInsensitive) == 0)
            return child;
        at = Align4(child->end);
    }
    return std::nullopt;
}

QImage IconFromIconData(const QByteArray& data, const QByteArray& entry)
{
    if (data.startsWith("\x89PNG"))
        return QImage::fromData(data, "PNG");
    // An icon resource is an icon file's image without the file's header: put one in front for the reader.
    QByteArray file;
    file.append(QByteArray("\0\0\1\0\1\0", 6));
    // A group entry and an icon file's entry share their first eight bytes. The file's entry goes
    // on with a four-byte size and a four-byte offset, where the group has the size and a two-byte
    // id.
    file.append(entry.left(8));
    const quint32 size = quint32(data.size());
    // The image follows the 6-byte header and the single 16-byte entry, at 22, written low byte
    // first as 16 00 00 00 in hex.
    const quint32 offset = 6 + 16;
    for (quint32 v : {size, offset})
        for (int i = 0; i < 4; ++i)
            file.append(char((v >> (8 * i)) & 0xFF));
    file.append(data);
    return QImage::fromData(file, "ICO");
}

QImage PeIcon(const PeFile& pe)
{
    const auto group = pe.Resource(PeFile::RtGroupIcon, std::nullopt, MaxIconSize);
    if (!group)
        return {};
    const auto count = BinaryFile::U16(*group, 4);
    if (!count)
        return {};
    // The image nearest to the standard icon size, the one with more colours among equals.
    int best = -1;
    int bestDistance = 0;
    int bestBits = 0;
    for (int i = 0; i < *count; ++i) {
        const quint64 at = 6 + quint64(i) * 14;
        // The count may promise more entries than the group holds; the best of those present is
        // still used.
        if (quint64(group->size()) < at + 14)
            break;
        // The width is one byte, in which 0 stands for 256.
        const int width = quint8(group->at(qsizetype(at))) == 0 ? 256 : quint8(group->at(qsizetype(at)));
        const int bits = *BinaryFile::U16(*group, at + 6);
        const int distance = std::abs(width - StandardIconSize);
        // Widths of 16 and 48 are both 16 away from 32, so the higher bit count decides; on a full
        // tie the earlier entry stays.
        if (best < 0 || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
            best = i;
            bestDistance = distance;
            bestBits = bits;
        }
    }
    if (best < 0)
        return {};
    const QByteArray entry = group->mid(6 + best * 14, 14);
    // The group holds only descriptions; the last two bytes of an entry are the id of the icon
    // resource with the pixels.
    const quint16 id = *BinaryFile::U16(entry, 12);
    const auto data = pe.Resource(PeFile::RtIcon, id, MaxIconSize);
    if (!data)
        return {};
    return IconFromIconData(*data, entry);
}

} // namespace

QByteArray FileVersionData(const QString& path)
{
    const ElfFile elf(path);
    if (elf.IsElf())
        return elf.Section(VersionSection, MaxVersionSize).value_or(QByteArray());
    // A version resource is found by its numeric name 1.
    const PeFile pe(path);
    return pe.Resource(PeFile::RtVersion, 1, MaxVersionSize).value_or(QByteArray());
}

QImage FileIcon(const QString& path)
{
    const ElfFile elf(path);
    if (elf.IsElf()) {
        const auto png = elf.Section(IconSection, MaxIconSize);
        return png ? QImage::fromData(*png, "PNG") : QImage();
    }
    return PeIcon(PeFile(path));
}

std::optional<Value> QueryValue(const QByteArray& block, const QString& subBlock)
{
    const auto root = ReadNode(block, 0, quint64(block.size()));
    if (!root)
        return std::nullopt;
    Node node = *root;
    // Empty parts are dropped, so "\" gives no keys and the root itself is the answer.
    const QStringList keys = subBlock.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& key : keys) {
        const auto child = FindChild(block, node, key);
        if (!child)
            return std::nullopt;
        node = *child;
    }
    Value value;
    value.bytes = block.mid(qsizetype(node.valueStart), qsizetype(node.valueSize));
    // The length as the block states it, even where the bytes were cut at the node's end.
    value.length = node.valueLength;
    value.text = node.text;
    if (keys.isEmpty()) {
        // A block too short for a signature gives an empty optional, which also compares unequal
        // and is refused.
        const auto signature = BinaryFile::U32(value.bytes, 0);
        if (value.bytes.size() < qsizetype(FixedFileInfoSize) || signature != FixedFileInfoSignature)
            return std::nullopt;
    }
    return value;
}

QString ValueText(const Value& value, int maxChars)
{
    QString text;
    // Stops before an odd last byte, which is no whole character.
    for (qsizetype at = 0; at + 1 < value.bytes.size() && text.size() < maxChars; at += 2) {
        const quint16 c = *BinaryFile::U16(value.bytes, quint64(at));
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

} // namespace VersionInfo
