#pragma once

#include <QByteArray>
#include <QString>

class QTemporaryDir;

// The files a test sets up and reads back, in its temporary folders.

// Writes bytes to path, replacing what the file held; the missing folders on the way are made. True only when
// every byte reached the file.
bool writeTestFile(const QString& path, const QByteArray& bytes);

// writeTestFile to name in folder: the file's path, or an empty string when it could not be written.
QString writeTestFileIn(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes);

// All a file holds; empty when it cannot be read.
QByteArray readTestFile(const QString& path);
