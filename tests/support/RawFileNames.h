#pragma once

#include <QByteArray>

// Files named by bytes that need not be UTF-8, made and read through the system directly: Qt's file classes take
// names as text and cannot reach a name such as "caf\xE9.jpg".
namespace RawFileNames {

// Writes bytes to the file of that name, replacing it. False on failure.
bool Write(const QByteArray& name, const QByteArray& bytes);
// The file's bytes; a null array when it cannot be read.
QByteArray Read(const QByteArray& name);
// Removes the file. Tests call it on what they made: QDir::removeRecursively cannot reach such names either.
void Remove(const QByteArray& name);

} // namespace RawFileNames
