#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

#include <tuple>

// Small executables and version blocks built byte by byte for the tests, independently of the readers under test.
namespace BinaryTestFiles {

// One node of a version block; text values are given as strings and stored in UTF-16 with their zero.
struct VersionNode
{
    QString key;
    QByteArray binary;
    QString text;
    bool isText = false;
    QList<VersionNode> children;
};
QByteArray EncodeNode(const VersionNode& node);
// A VS_FIXEDFILEINFO with its signature.
QByteArray FixedFileInfo();
// A whole block: string tables keyed "LLLLCCCC" with their (key, value) pairs, and the translation pairs.
QByteArray VersionBlock(const QList<QPair<QString, QList<QPair<QString, QString>>>>& tables,
                        const QList<QPair<quint16, quint16>>& translations);

struct Resource
{
    quint32 type = 0;
    quint32 id = 0;
    QByteArray data;
};
// A PE image holding nothing but a resource section with these resources (types in the order given).
QByteArray Pe(const QList<Resource>& resources, bool pe32Plus = true);
// An icon group pointing at icons: (width, bits per pixel, icon id) for each.
QByteArray GroupIcon(const QList<std::tuple<int, int, quint16>>& images);
// An icon resource image: a 32-bit DIB of one colour with its mask, or the same as PNG bytes.
QByteArray DibIcon(int size, QColor colour);
QByteArray PngIcon(int size, QColor colour);

// An ELF file with these sections (name, bytes) and a section name table.
QByteArray Elf(const QList<QPair<QByteArray, QByteArray>>& sections, bool is64 = true, bool bigEndian = false);

} // namespace BinaryTestFiles
