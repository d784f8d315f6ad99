#include "GSettings.h"

#include <utility>

namespace {
const QString Program = QStringLiteral("gsettings");
}

GSettings::GSettings(std::shared_ptr<CommandRunner> runner) : m_runner(std::move(runner))
{}

QStringList GSettings::keys(const QString& schema) const
{
    const CommandRunner::Result result = m_runner->run(Program, {QStringLiteral("list-keys"), schema});
    if (!result.ok()) {
        return {};
    }
    QStringList keys;
    for (const QByteArray& line : result.output.split('\n')) {
        const QString key = QString::fromUtf8(line).trimmed();
        if (!key.isEmpty()) {
            keys.append(key);
        }
    }
    return keys;
}

bool GSettings::setString(const QString& schema, const QString& key, const QString& value) const
{
    return m_runner->run(Program, {QStringLiteral("set"), schema, key, stringLiteral(value)}).ok();
}

void GSettings::setStringForcingChange(const QString& schema, const QString& key, const QString& value) const
{
    // The picture keeps its file name from one change to the next, so the key would be written with the value
    // it already has. Whether an unchanged value is announced at all depends on the backend, and a desktop that
    // hears of it may keep the picture it cached for that name. Going through an empty value makes two real
    // changes, each announced by every backend, and the second names the file again, which every GSettings
    // desktop handles by loading it anew. An empty value rather than a reset, so that the key never falls back
    // to the distribution's default picture in between.
    if (setString(schema, key, QString())) {
        setString(schema, key, value);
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
