#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A profile (INI) file held in memory. Reading follows the classic profile rules: section and key names match
// without regard to case, the first of duplicate sections or keys wins, values are trimmed and at most 1023
// characters long, blank lines and lines starting with ";" are ignored, anything missing gives the default.
// Writes change the copy in memory; UpdateFile() replaces the file on disk atomically, so a failed save leaves
// the previous file whole. Lines the program does not touch are written back as they were, byte for byte:
// text is UTF-8, and bytes that are not UTF-8 come back through LosslessUtf8 as they were read.
//
// Memory: the file's bytes are held once, with the start of each section header; keys are found by reading
// the section's lines again. A section is copied into a form that can be edited only when it is written to.
class IniFile
{
public:
    // Reads the file now. A missing file reads as empty. A file that is there but cannot be read whole (larger
    // than 64 MiB, not a regular file, refused by the system) reads as empty too, and is never replaced: see
    // UpdateFile.
    explicit IniFile(QString path);
    ~IniFile();

    const QString& FileName() const { return m_path; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // Every key of the section with its value, in file order; the first of duplicate keys wins.
    QList<QPair<QString, QString>> ReadSectionValues(const QString& section) const;
    // The same, handed over one at a time: a long section costs no more than what visit keeps of it.
    void ForEachValue(const QString& section,
                      const std::function<void(const QString& key, const QString& value)>& visit) const;

    // Replaces the value of the first occurrence of the key, or adds the key at the end of the first section of
    // that name, or adds the section at the end of the file. Names are trimmed of blanks. A write that could not
    // be read back as written is ignored: a section name holding a line break or "]", a key that is empty or
    // holds a line break or "=", or starts with "[" or ";", a value holding a line break, and a line longer than
    // 4 GiB.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    // Removes every section of that name with all its keys.
    void EraseSection(const QString& section);

    // Writes the file: a temporary file in the same folder renamed over the old one. False, with *error set to
    // "Ne peut écrire dans <path>" when error is given, when the system refuses, when the disk is full, and when
    // the file that was there could not be read whole (a save would replace what it holds with what little was
    // read); the file on disk is then unchanged.
    bool UpdateFile(QString* error = nullptr);

    // The integer forms of the profile rules: decimal with an optional sign, or one to eight hex digits after
    // "$", "0x" or "0X" taken as a 32-bit pattern; leading blanks allowed. False for anything else.
    static bool ParseInteger(const QString& text, int& value);

private:
    struct Document;
    QString m_path;
    std::unique_ptr<Document> m_doc;
};
