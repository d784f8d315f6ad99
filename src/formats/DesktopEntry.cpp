/*
 * Converts text to and from the two layers of quoting in a desktop entry's Exec line, and reads
 * the keys of such a file. For writing, an argument goes through QuoteExecArgument first and
 * EscapeString second; for reading, ParseMainGroup undoes the string escape and SplitExec then
 * undoes the quoting. Swapping the layers would misread backslashes. The functions share no
 * mutable state, and both parsers give nothing at the first error rather than a partial result.
 */
#include "DesktopEntry.h"

#include <QStringDecoder>

namespace DesktopEntry {

namespace {
const QString MainGroup = QStringLiteral("Desktop Entry");
}

QString EscapeString(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // Line ends must be escaped because ParseMainGroup splits on them. Only a space at index 0
        // needs "\s": the parser strips blanks after the "=" but keeps those at the end of the
        // value.
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            out += QStringLiteral("\\s");
        else
            out += c;
    }
    return out;
}

QString UnescapeString(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash that is the last character has nothing to pair with and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            out += c;
            out += next;
        }
    }
    return out;
}

QString QuoteExecArgument(const QString& argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        // These branches add only the extra character; the character itself follows below. So a$5%
        // becomes "a\$5%%", quotes included.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

std::optional<QStringList> SplitExec(const QString& exec)
{
    QStringList arguments;
    qsizetype i = 0;
    const qsizetype n = exec.size();
    while (i < n) {
        // Only spaces separate arguments, and a run of them counts as one. Empty text therefore
        // gives an empty list, not a failure.
        if (exec[i] == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        QString argument;
        // The quoted form can yield an empty argument: "" is kept as one, which the unquoted form
        // cannot express.
        if (exec[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = exec[i++];
                if (c == QLatin1Char('"')) {
                    closed = true;
                    break;
                }
                if (c == QLatin1Char('\\')) {
                    if (i == n)
                        return std::nullopt;
                    const QChar next = exec[i++];
                    if (next != QLatin1Char('"') && next != QLatin1Char('`') && next != QLatin1Char('$') &&
                        next != QLatin1Char('\\'))
                        return std::nullopt;
                    argument += next;
                    continue;
                }
                argument += c;
            }
            // A quoted argument ends at its closing quote: "a"b is not one argument here.
            if (!closed || (i < n && exec[i] != QLatin1Char(' ')))
                return std::nullopt;
        } else {
            while (i < n && exec[i] != QLatin1Char(' ')) {
                const QChar c = exec[i++];
                if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('\\'))
                    return std::nullopt;
                argument += c;
            }
        }
        // Field codes: "%%" is a literal percent sign; any other is expanded by the launcher.
        QString literal;
        // This runs after the quotes are gone, so a field code inside quotes counts too: "50%%"
        // gives 50%, while %f or a single % at the end refuses the whole command.
        for (qsizetype k = 0; k < argument.size(); ++k) {
            if (argument[k] != QLatin1Char('%')) {
                literal += argument[k];
                continue;
            }
            if (k + 1 < argument.size() && argument[k + 1] == QLatin1Char('%')) {
                literal += QLatin1Char('%');
                ++k;
                continue;
            }
            return std::nullopt;
        }
        arguments.append(literal);
    }
    return arguments;
}

std::optional<QMap<QString, QString>> ParseMainGroup(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the bytes an error instead of holding it
    // for more input. The decoding happens on conversion to QString, so hasError must be asked
    // after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;

    QMap<QString, QString> keys;
    bool inMain = false;
    bool foundMain = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            if (!trimmed.endsWith(QLatin1Char(']')))
                return std::nullopt;
            // A repeated main group switches collecting back on and adds to the same map.
            inMain = trimmed.mid(1, trimmed.size() - 2) == MainGroup;
            foundMain = foundMain || inMain;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // This comes before the group test, so a malformed line in any group rejects the file.
        if (equals <= 0 || line.left(equals).trimmed().isEmpty())
            return std::nullopt;
        if (!inMain)
            continue;
        // Spaces around "=" are not part of the key or the value; a later key replaces an earlier one.
        QString value = line.mid(equals + 1);
        // Blanks go before the unescape, so a leading space written as "\s" survives.
        while (value.startsWith(QLatin1Char(' ')) || value.startsWith(QLatin1Char('\t')))
            value.remove(0, 1);
        keys.insert(line.left(equals).trimmed(), UnescapeString(value));
    }
    if (!foundMain)
        return std::nullopt;
    return keys;
}

} // namespace DesktopEntry
