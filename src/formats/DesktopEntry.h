#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Reading and writing freedesktop.org desktop entry files (the format of autostart entries).
namespace DesktopEntry {

// The escapes of string values: "\\", "\n", "\t", "\r", and "\s" for a leading space.
QString EscapeString(const QString& value);
// The reverse; an unknown escape keeps its backslash.
QString UnescapeString(const QString& value);

// One argument of an Exec key, before the string escape: wrapped in double quotes, with '"', '`', '$' and '\'
// preceded by a backslash, and '%' doubled so that it is not read as a field code.
QString QuoteExecArgument(const QString& argument);
// The arguments of an Exec value after the string unescape. Nothing when the quoting is broken, an unquoted
// argument holds a quote or a backslash, or a field code other than "%%" appears: such a command does not name
// one literal file.
std::optional<QStringList> SplitExec(const QString& exec);

// The keys and unescaped values of the "Desktop Entry" group. Nothing when the bytes are not a desktop entry:
// not UTF-8 text, a line that is neither a comment, a group header nor a key=value pair, or no such group.
std::optional<QMap<QString, QString>> ParseMainGroup(const QByteArray& bytes);

} // namespace DesktopEntry
