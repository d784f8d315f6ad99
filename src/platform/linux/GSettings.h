#pragma once

#include "platform/CommandRunner.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Reads and writes desktop settings through the `gsettings` tool, so that whatever backend the session uses
// (dconf, a key file) answers and the desktop is told of a change.
class GSettings
{
public:
    // Key name → value as `gsettings` prints it (GVariant text, such as 'zoom').
    using Values = QMap<QString, QString>;

    explicit GSettings(std::shared_ptr<CommandRunner> runner);

    // Every key of a schema with its value, in one run of the tool; empty when the tool or the schema is missing.
    Values values(const QString& schema) const;
    // Sets a string key; false when the tool, the schema or the key is missing or refuses the value.
    bool setString(const QString& schema, const QString& key, const QString& value) const;

    // Has a GNOME-like desktop show a picture: each of pictureKeys that the schema has is set to value unless it
    // already holds it, and a "picture-options" of 'none' (no picture, only the colour) becomes 'centered'.
    // Nothing is done when the schema lacks the first of pictureKeys.
    //
    // A key that already names the file is not written again: these desktops watch the picture's file and load
    // it anew when it is replaced. Rewriting the key instead (through an empty value, so that the second write
    // is a change) made them show their plain colour in between, and GNOME Shell at times kept the old picture
    // for a whole period when the file's change arrived while it was loading the empty one.
    void showPicture(const QString& schema, const QStringList& pictureKeys, const QString& value) const;

    // The value as a GVariant text literal ('...'). `gsettings set` parses its value argument as GVariant
    // text, so a bare string containing quotes, backslashes or line breaks would be refused or altered.
    static QString stringLiteral(const QString& value);
    // The string a GVariant text literal stands for, as `gsettings` prints one ('...', or "..." when the string
    // holds a single quote); nothing for any other text.
    static std::optional<QString> parseStringLiteral(QStringView text);

private:
    std::shared_ptr<CommandRunner> m_runner;
};
