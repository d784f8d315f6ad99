#pragma once

#include <QString>

// File-name routines with "/" as the only separator and no drive letters.
namespace Paths {

// The running executable's full path.
QString ApplicationExeName();
// The file name without its folder.
QString ExtractFileName(const QString& path);
// The folder part, up to and including the last "/".
QString ExtractFilePath(const QString& path);
// The file name without folder and extension (from the file name's last "."; a name that starts with its only
// dot has no base name).
QString BaseName(const QString& path);
// The path without its trailing "/"s; the root "/" stays.
QString WithoutTrailingSlash(QString path);
// True when a regular file of that name exists (links followed): folders, FIFOs and devices are not files here.
bool FileExists(const QString& path);

} // namespace Paths
