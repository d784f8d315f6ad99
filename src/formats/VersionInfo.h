#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Version information laid out as a Windows VS_VERSIONINFO block: a tree of nodes, each with a length, a value
// length, a type (0 binary, 1 text), a UTF-16 key and a value, children aligned on four bytes. Windows programs
// carry it as a resource; this program carries the same block in an ELF section of its own executable.
namespace VersionInfo {

// Section names of our own executable.
inline constexpr char VersionSection[] = ".quorvelle_version";
inline constexpr char IconSection[] = ".quorvelle_icon";

// A value found in a block: its bytes, the length the block gives for it (characters for text, bytes for
// binary data) and whether it is text.
struct Value
{
    QByteArray bytes;
    int length = 0;
    bool text = false;
};

// The version block of a file: the version resource of a PE file, or the version section of an ELF file. Empty
// when the file has none or cannot be read.
QByteArray FileVersionData(const QString& path);
// The first icon of a file: from the first icon group of a PE file (the image nearest to 32 x 32), or the PNG
// icon section of an ELF file. Null when there is none.
QImage FileIcon(const QString& path);

// Looks a value up by its path: "\" is the root's fixed file information (found only when it carries the
// VS_FIXEDFILEINFO signature), "\VarFileInfo\Translation" the translation table, and
// "\StringFileInfo\040C04E4\ProductName" a string. Keys compare without regard to letter case.
std::optional<Value> QueryValue(const QByteArray& block, const QString& subBlock);
// The text of a string value up to its terminating zero, at most maxChars characters.
QString ValueText(const Value& value, int maxChars = 256);

} // namespace VersionInfo
