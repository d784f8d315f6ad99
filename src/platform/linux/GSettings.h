#pragma once

#include "platform/CommandRunner.h"

#include <QString>
#include <QStringList>

#include <memory>

// Writes desktop settings through the `gsettings` tool, so that whatever backend the session uses (dconf,
// a key file) receives them and the desktop is told of the change.
class GSettings
{
public:
    explicit GSettings(std::shared_ptr<CommandRunner> runner);

    // The keys of a schema; empty when the schema or the tool is missing.
    QStringList keys(const QString& schema) const;
    // Sets a string key; false when the tool, the schema or the key is missing or refuses the value.
    bool setString(const QString& schema, const QString& key, const QString& value) const;
    // Sets a string key so that the desktop reloads the picture even when the value is the one already stored.
    void setStringForcingChange(const QString& schema, const QString& key, const QString& value) const;

    // The value as a GVariant text literal ('...'). `gsettings set` parses its value argument as GVariant
    // text, so a bare string containing quotes, backslashes or line breaks would be refused or altered.
    static QString stringLiteral(const QString& value);

private:
    std::shared_ptr<CommandRunner> m_runner;
};
