#include "IniFile.h"

#include "AppError.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// The longest value a read returns, in characters; longer values are cut.
constexpr qsizetype MaxValueLength = 1023;

// A settings file this large is not one this program wrote; reading it as empty keeps memory in bounds.
constexpr qint64 MaxFileSize = qint64(64) * 1024 * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QByteArray trimBlanks(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes[begin]))
        ++begin;
    while (end > begin && isBlank(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin).toByteArray();
}

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    if (begin == 0 && end == text.size())
        return text; // shared, no copy
    return text.sliced(begin, end - begin);
}

// Cuts to MaxValueLength characters, counting a surrogate pair as one so a character is never split.
QString cutValue(const QString& value)
{
    if (value.size() <= MaxValueLength)
        return value;
    qsizetype pos = 0;
    for (qsizetype count = 0; count < MaxValueLength && pos < value.size(); ++count) {
        if (value[pos].isHighSurrogate() && pos + 1 < value.size() && value[pos + 1].isLowSurrogate())
            pos += 2;
        else
            ++pos;
    }
    return value.left(pos);
}

bool isBlankLine(QByteArrayView raw)
{
    return std::all_of(raw.begin(), raw.end(), [](char c) { return isBlank(c); });
}

// The value of a key line as read: trimmed and cut.
QString lineValue(const QByteArray& raw, qsizetype eq)
{
    return cutValue(QString::fromUtf8(trimBlanks(QByteArrayView(raw).sliced(eq + 1))));
}

// Names are compared in this form. Names are mostly ASCII (the list's keys are numbers), which is folded here
// without the cost of the full Unicode rules.
QString foldName(const QString& name)
{
    bool upper = false;
    for (QChar c : name) {
        if (c.unicode() >= 0x80)
            return name.toCaseFolded();
        upper = upper || (c.unicode() >= u'A' && c.unicode() <= u'Z');
    }
    if (!upper)
        return name;
    QString folded = name;
    for (QChar& c : folded) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

// The file as lines. Untouched lines keep their bytes; only the line ends are normalised when saved.
struct IniFile::Document
{
    struct Line
    {
        QByteArray raw;       // the line without its line end
        QString key;          // trimmed key when this is a key line, else null
        qsizetype eq = -1;    // position of the '=' in raw for a key line
        bool indexed = false; // the first occurrence of its key in the section, the one that is read
    };

    struct Section
    {
        QByteArray header; // the header line as read or written
        QString name;
        std::vector<Line> lines;
        // Blank lines at the end of the section, kept apart so that appended keys land before them.
        std::vector<QByteArray> trailingBlanks;
        QHash<QString, qsizetype> keys; // folded key -> index in lines of its first occurrence
    };

    std::vector<QByteArray> preamble; // lines before the first section
    std::vector<std::unique_ptr<Section>> sections;
    QHash<QString, Section*> index; // folded name -> first section of that name

    void parse(const QByteArray& data);
    void rebuildIndex();
    Section* find(const QString& name) const;
    QByteArray serialise() const;
};

void IniFile::Document::parse(const QByteArray& data)
{
    Section* current = nullptr;
    qsizetype start = 0;
    bool first = true;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        const qsizetype next = end < 0 ? data.size() : end + 1;
        if (end < 0)
            end = data.size();
        // Carriage returns at the end of a line are all part of its line end, so that a saved file reads
        // back the same.
        qsizetype length = end - start;
        while (length > 0 && data[start + length - 1] == '\r')
            --length;
        QByteArray raw = data.sliced(start, length);
        start = next;

        // A header opens a new section; any other line belongs to the current one (or to the preamble).
        QByteArrayView text(raw);
        if (first && text.startsWith("\xEF\xBB\xBF"))
            text = text.sliced(3);
        first = false;
        qsizetype pos = 0;
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        if (pos < text.size() && text[pos] == '[') {
            const qsizetype close = text.indexOf(']', pos + 1);
            if (close >= 0) {
                auto section = std::make_unique<Section>();
                section->name = trimBlanks(QString::fromUtf8(text.sliced(pos + 1, close - pos - 1)));
                section->header = std::move(raw);
                current = section.get();
                sections.push_back(std::move(section));
                continue;
            }
        }
        if (!current) {
            preamble.push_back(std::move(raw));
            continue;
        }
        Line line;
        // Comments and lines that open with '[' are never keys.
        if (pos < text.size() && text[pos] != ';' && text[pos] != '[') {
            const qsizetype eq = raw.indexOf('=');
            if (eq >= 0) {
                QString key = QString::fromUtf8(trimBlanks(QByteArrayView(raw).first(eq)));
                if (!key.isEmpty()) {
                    line.key = std::move(key);
                    line.eq = eq;
                }
            }
        }
        if (line.eq < 0 && isBlankLine(raw)) {
            current->trailingBlanks.push_back(std::move(raw));
            continue;
        }
        // A non-blank line: the blank lines before it are inside the section, not at its end.
        for (QByteArray& blank : current->trailingBlanks)
            current->lines.push_back(Line{std::move(blank), QString(), -1, false});
        current->trailingBlanks.clear();
        line.raw = std::move(raw);
        if (line.eq >= 0) {
            const QString folded = foldName(line.key);
            if (!current->keys.contains(folded)) {
                current->keys.insert(folded, qsizetype(current->lines.size()));
                line.indexed = true;
            }
        }
        current->lines.push_back(std::move(line));
    }
    rebuildIndex();
}

void IniFile::Document::rebuildIndex()
{
    index.clear();
    for (const auto& section : sections) {
        const QString folded = foldName(section->name);
        if (!index.contains(folded))
            index.insert(folded, section.get());
    }
}

IniFile::Document::Section* IniFile::Document::find(const QString& name) const
{
    return index.value(foldName(trimBlanks(name)), nullptr);
}

QByteArray IniFile::Document::serialise() const
{
    QByteArray out;
    qsizetype size = 0;
    for (const QByteArray& raw : preamble)
        size += raw.size() + 1;
    for (const auto& section : sections) {
        size += section->header.size() + 1;
        for (const Line& line : section->lines)
            size += line.raw.size() + 1;
        for (const QByteArray& raw : section->trailingBlanks)
            size += raw.size() + 1;
    }
    out.reserve(size);
    for (const QByteArray& raw : preamble)
        out.append(raw).append('\n');
    for (const auto& section : sections) {
        out.append(section->header).append('\n');
        for (const Line& line : section->lines)
            out.append(line.raw).append('\n');
        for (const QByteArray& raw : section->trailingBlanks)
            out.append(raw).append('\n');
    }
    return out;
}

IniFile::IniFile(QString path) : m_path(std::move(path)), m_doc(std::make_unique<Document>())
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (file.size() > MaxFileSize)
        return;
    // Read by pieces: QIODevice::read(MaxFileSize) would first allocate the whole limit for a file of a few
    // hundred bytes. The limit is checked again while reading, for files whose size the system does not know.
    QByteArray data;
    char piece[16384];
    for (;;) {
        const qint64 got = file.read(piece, sizeof piece);
        if (got < 0)
            return; // unreadable: as a missing file
        if (got == 0)
            break;
        if (data.size() + got > MaxFileSize)
            return;
        data.append(piece, got);
    }
    m_doc->parse(data);
}

IniFile::~IniFile() = default;

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Document::Section* found = m_doc->find(section);
    if (!found)
        return defaultValue;
    const auto it = found->keys.constFind(foldName(trimBlanks(key)));
    if (it == found->keys.cend())
        return defaultValue;
    const Document::Line& line = found->lines[size_t(*it)];
    return lineValue(line.raw, line.eq);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    int value = 0;
    return ParseInteger(ReadString(section, key, QString()), value) ? value : defaultValue;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    int value = 0;
    return ParseInteger(ReadString(section, key, QString()), value) ? value != 0 : defaultValue;
}

QList<QPair<QString, QString>> IniFile::ReadSectionValues(const QString& section) const
{
    QList<QPair<QString, QString>> values;
    const Document::Section* found = m_doc->find(section);
    if (!found)
        return values;
    values.reserve(found->keys.size());
    for (const Document::Line& line : found->lines) {
        if (line.indexed)
            values.append({line.key, lineValue(line.raw, line.eq)});
    }
    return values;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // Names and values that would split the line or be read back as something else are refused, so that
    // no write can add a section or a key the caller did not ask for.
    const QString sectionName = trimBlanks(section);
    const QString keyName = trimBlanks(key);
    const auto breaksLine = [](const QString& text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    if (breaksLine(sectionName) || sectionName.contains(QLatin1Char(']')))
        return;
    if (keyName.isEmpty() || breaksLine(keyName) || keyName.contains(QLatin1Char('=')) ||
        keyName.startsWith(QLatin1Char('[')) || keyName.startsWith(QLatin1Char(';')))
        return;
    if (breaksLine(value))
        return;

    Document::Section* target = m_doc->find(sectionName);
    if (!target) {
        auto created = std::make_unique<Document::Section>();
        created->name = sectionName;
        created->header = '[' + sectionName.toUtf8() + ']';
        target = created.get();
        m_doc->sections.push_back(std::move(created));
        m_doc->index.insert(foldName(sectionName), target);
    }
    const QString folded = foldName(keyName);
    const auto it = target->keys.constFind(folded);
    if (it != target->keys.cend()) {
        // The line keeps the spelling of its key.
        Document::Line& line = target->lines[size_t(*it)];
        line.raw = line.key.toUtf8();
        line.eq = line.raw.size();
        line.raw.append('=').append(value.toUtf8());
        return;
    }
    Document::Line line{keyName.toUtf8(), keyName, -1, true};
    line.eq = line.raw.size();
    line.raw.append('=').append(value.toUtf8());
    target->keys.insert(folded, qsizetype(target->lines.size()));
    target->lines.push_back(std::move(line));
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::EraseSection(const QString& section)
{
    const QString folded = foldName(trimBlanks(section));
    if (!m_doc->index.contains(folded))
        return;
    auto& sections = m_doc->sections;
    sections.erase(std::remove_if(sections.begin(), sections.end(),
                                  [&folded](const auto& s) { return foldName(s->name) == folded; }),
                   sections.end());
    m_doc->rebuildIndex();
}

void IniFile::UpdateFile()
{
    const QByteArray data = m_doc->serialise();
    // QSaveFile writes a temporary file beside the target and renames it over the target on commit, so the
    // old file is replaced whole or not at all. Writing in place when that is impossible is never allowed.
    QSaveFile file(m_path);
    file.setDirectWriteFallback(false);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        ok = file.write(data) == data.size();
    if (ok)
        ok = file.commit();
    else
        file.cancelWriting();
    if (!ok)
        throw AppError(QStringLiteral("Ne peut écrire dans %1").arg(m_path));
}

bool IniFile::ParseInteger(const QString& text, int& value)
{
    qsizetype pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    const QStringView rest = QStringView(text).sliced(pos);

    qsizetype digitsStart = -1;
    if (rest.startsWith(QLatin1Char('$')))
        digitsStart = 1;
    else if (rest.size() > 2 && (rest.startsWith(QLatin1String("0x")) || rest.startsWith(QLatin1String("0X"))))
        digitsStart = 2;
    if (digitsStart >= 0) {
        const QStringView digits = rest.sliced(digitsStart);
        if (digits.isEmpty() || digits.size() > 8)
            return false;
        quint32 pattern = 0;
        for (QChar c : digits) {
            const int d = hexDigit(c);
            if (d < 0)
                return false;
            pattern = (pattern << 4) | quint32(d);
        }
        value = int(pattern); // a 32-bit pattern: $FFFFFFFF is -1
        return true;
    }

    qsizetype i = 0;
    bool negative = false;
    if (i < rest.size() && (rest[i] == QLatin1Char('+') || rest[i] == QLatin1Char('-'))) {
        negative = rest[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= rest.size())
        return false;
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    qint64 magnitude = 0;
    for (; i < rest.size(); ++i) {
        const char16_t u = rest[i].unicode();
        if (u < u'0' || u > u'9')
            return false;
        magnitude = magnitude * 10 + (u - u'0');
        if (magnitude > limit)
            return false;
    }
    value = int(negative ? -magnitude : magnitude);
    return true;
}
