#pragma once

#include <QDateTime>
#include <QIcon>
#include <QString>

#include <array>

// File information for the status bar: size, last-write time, icon, and the size as text with a unit.

// The unit suffixes of FormatFileSize, for bytes, 1024 bytes, 1024^2 bytes and so on. Each starts with a space.
inline const std::array<QString, 5> SizeUnits = {QStringLiteral(" o"), QStringLiteral(" Ko"), QStringLiteral(" Mo"),
                                                 QStringLiteral(" Go"), QStringLiteral(" To")};

// A size as text with a unit: the unit follows the number of decimal digits of the size (1000 bytes already
// count as 0,98 Ko), the value divided by 1024 per unit step, with one decimal for sizes of 3, 6, 9 or 12
// digits and two otherwise, rounded half away from zero, in the default locale's decimal separator. Meant for
// sizes below 10^13 (larger ones stay in " To"); -1 gives "-1,00 o".
QString FormatFileSize(long double size);

// The size in bytes of the file or folder at path (relative paths are taken from the current folder);
// -1 when there is none or it cannot be read. A FIFO or a device is no file here.
qint64 GetFileSize(const QString& path);

// The last-write time of the file or folder at path in local time, at the two-second resolution of packed file
// dates (cut to whole even seconds); not valid when there is none or it cannot be read.
QDateTime GetFileDate(const QString& path);

// The desktop icon theme's icon for the file's type (known by its name, and by its content when it is a regular
// file); a null icon for an empty path or when the theme has none.
QIcon SmallIconFor(const QString& path);
