/*
 * Reads and writes desktop settings by running the gsettings tool and translating between strings
 * and GVariant text. showPicture() takes one snapshot through values(), decodes the entries with
 * parseStringLiteral() and writes only what differs through setString(), which encodes with
 * stringLiteral(). A failed run gives an empty snapshot, which makes showPicture() do nothing.
 */
#include "GSettings.h"

#include <utility>

namespace {
const QString Program = QStringLiteral("gsettings");
const QString PictureOptions = QStringLiteral("picture-options");
} // namespace

GSettings::GSettings(std::shared_ptr<CommandRunner> runner) : m_runner(std::move(runner))
{}

GSettings::Values GSettings::values(const QString& schema) const
{
    const CommandRunner::Result result = m_runner->run(Program, {QStringLiteral("list-recursively"), schema});
    if (!result.ok()) {
        return {};
    }
    // One line per key: "<schema> <key> <value>". A string value never spans lines: line breaks in it are
    // printed as \n.
    Values values;
    for (const QByteArray& line : result.output.split('\n')) {
        const QString text = QString::fromUtf8(line);
        const qsizetype keyStart = text.indexOf(u' ') + 1;
        // For "a.b key 'v w'" keyStart is 4 and valueStart 8, giving key and 'v w' with its space
        // intact. A missing separator makes the start 0, so the test below drops the line, as it
        // does an empty one.
        const qsizetype valueStart = keyStart > 0 ? text.indexOf(u' ', keyStart) + 1 : 0;
        if (valueStart > keyStart + 1 && text.left(keyStart - 1) == schema) {
            values.insert(text.mid(keyStart, valueStart - 1 - keyStart), text.mid(valueStart));
        }
    }
    return values;
}

bool GSettings::setString(const QString& schema, const QString& key, const QString& value) const
{
    return m_runner->run(Program, {QStringLiteral("set"), schema, key, stringLiteral(value)}).ok();
}

void GSettings::showPicture(const QString& schema, const QStringList& pictureKeys, const QString& value) const
{
    const Values current = values(schema);
    if (pictureKeys.isEmpty() || !current.contains(pictureKeys.first())) {
        return; // no gsettings, or not this desktop's schemas
    }
    for (const QString& key : pictureKeys) {
        // A value that does not parse as a string compares unequal and is therefore overwritten.
        if (current.contains(key) && parseStringLiteral(current.value(key)) != value) {
            setString(schema, key, value);
        }
    }
    // After the picture, so that the desktop never places the previous one anew.
    if (parseStringLiteral(current.value(PictureOptions)) == QStringLiteral("none")) {
        setString(schema, PictureOptions, QStringLiteral("centered"));
    }
}

QString GSettings::stringLiteral(const QString& value)
{
    QString literal;
    literal.reserve(value.size() + 2);
    literal += u'\'';
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\'':
            literal += QStringLiteral("\\'");
            break;
        case u'\\':
            literal += QStringLiteral("\\\\");
            break;
        case u'\n':
            literal += QStringLiteral("\\n");
            break;
        case u'\r':
            literal += QStringLiteral("\\r");
            break;
        case u'\t':
            literal += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                literal += c;
            }
        }
    }
    literal += u'\'';
    return literal;
}

std::optional<QString> GSettings::parseStringLiteral(QStringView text)
{
    text = text.trimmed();
    if (text.size() < 2 || (text.front() != u'\'' && text.front() != u'"') || text.back() != text.front()) {
        return std::nullopt;
    }
    const QChar quote = text.front();
    const QStringView body = text.mid(1, text.size() - 2);
    QString value;
    value.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        // Only the enclosing quote is barred: "it's" in double quotes is accepted as it stands.
        if (c == quote) {
            return std::nullopt; // an unescaped quote ends the literal before its end
        }
        if (c != u'\\') {
            value += c;
            continue;
        }
        // A backslash with nothing after it inside the quotes escapes nothing, so the text is
        // rejected.
        if (++i == body.size()) {
            return std::nullopt;
        }
        const QChar escaped = body.at(i);
        static const QStringView Letters = u"abfnrtv";
        static const QStringView Controls = u"\a\b\f\n\r\t\v";
        // The two tables run in parallel and must keep the same order: n is at index 3 in Letters,
        // and the line feed at index 3 in Controls.
        if (const qsizetype letter = Letters.indexOf(escaped); letter >= 0) {
            value += Controls.at(letter);
        } else if (escaped == u'u' || escaped == u'U') {
            const qsizetype digits = escaped == u'u' ? 4 : 8;
            bool ok = false;
            const uint code = body.mid(i + 1, digits).toUInt(&ok, 16);
            if (!ok || body.mid(i + 1, digits).size() != digits || code > 0x10ffff) {
                return std::nullopt;
            }
            value += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            i += digits;
        } else {
            value += escaped; // \\, \' and \"
        }
    }
    return value;
}
