#include "IniFile.h"

#include "platform/AtomicWrite.h"
#include "platform/FileAccess.h"
#include "platform/LosslessUtf8.h"

#include <QHash>
#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

// The longest value a read returns, in characters; longer values are cut.
constexpr qsizetype MaxValueLength = 1023;

// A settings file this large is not one this program wrote: it is not read, and so never replaced either.
constexpr qint64 MaxFileSize = qint64(64) * 1024 * 1024;

// Saved text goes to the file in pieces of about this size.
constexpr qsizetype WritePiece = 1024 * 1024;

// Lines written go to blocks of this size.
constexpr qsizetype TextBlockSize = 1024 * 1024;
// Lines are held with 32-bit lengths; a written line longer than that (gigabytes) is not taken.
constexpr qsizetype MaxLineSize = std::numeric_limits<quint32>::max();

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QByteArrayView trimBlanks(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes[begin]))
        ++begin;
    while (end > begin && isBlank(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin);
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

bool isBlankLine(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return isBlank(c); });
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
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

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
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

// A section or key name as names compare: case-folded. A name whose folded form is ASCII, nearly every name, is
// held as bytes (a view into the file's text when it comes from there, a short copy otherwise) and folded while it
// is compared and hashed, so that reading names from the file allocates nothing.
class FoldedName
{
public:
    // A name read from the file: its trimmed bytes, which must outlive the name.
    static FoldedName FromBytes(QByteArrayView bytes)
    {
        FoldedName name;
        if (isAscii(bytes))
            name.m_view = bytes;
        else
            name.SetFolded(LosslessUtf8::Decode(bytes).toCaseFolded());
        return name;
    }
    // A name given by a caller, trimmed and folded with foldName.
    static FoldedName FromFolded(const QString& folded)
    {
        FoldedName name;
        name.SetFolded(folded);
        return name;
    }

    bool operator==(const FoldedName& other) const
    {
        if (m_ascii != other.m_ascii)
            return false;
        if (!m_ascii)
            return m_folded == other.m_folded;
        const QByteArrayView a = Ascii();
        const QByteArrayView b = other.Ascii();
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (asciiLower(a[i]) != asciiLower(b[i]))
                return false;
        }
        return true;
    }

    // Seeded per process, so that no file can be made whose names all fall on one slot. Made once.
    size_t Hash() const
    {
        if (m_hashed)
            return m_hash;
        const size_t seed = QHashSeed::globalSeed();
        if (!m_ascii) {
            m_hash = qHash(m_folded, seed);
        } else {
            const QByteArrayView bytes = Ascii();
            if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
                m_hash = qHash(bytes, seed);
            } else {
                QVarLengthArray<char, 128> lower(bytes.size());
                std::transform(bytes.begin(), bytes.end(), lower.begin(), asciiLower);
                m_hash = qHash(QByteArrayView(lower.constData(), lower.size()), seed);
            }
        }
        m_hashed = true;
        return m_hash;
    }

private:
    void SetFolded(const QString& folded)
    {
        // Folding can turn non-ASCII letters into ASCII ones (the Kelvin sign is "k"): such names take the
        // ASCII form, so that equal names always have the same form.
        m_ascii = isAscii(folded);
        if (m_ascii) {
            m_stored = true;
            m_storage.resize(folded.size());
            std::transform(folded.begin(), folded.end(), m_storage.begin(), [](QChar c) { return char(c.unicode()); });
        } else {
            m_folded = folded;
        }
    }
    QByteArrayView Ascii() const { return m_stored ? QByteArrayView(m_storage.constData(), m_storage.size()) : m_view; }

    bool m_ascii = true;
    bool m_stored = false;
    QByteArrayView m_view;
    QVarLengthArray<char, 32> m_storage;
    QString m_folded;
    mutable bool m_hashed = false;
    mutable size_t m_hash = 0;
};

// The lines of text, each without its line end: the "\n" and any carriage returns before it, so that a saved
// file reads back the same. visit(line, start) is called in order, start being the line's offset in text; it
// returns false to stop.
template <typename Visit> void forEachLine(QByteArrayView text, Visit visit)
{
    const char* const data = text.data();
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        const void* found = std::memchr(data + start, '\n', size_t(size - start));
        const qsizetype end = found ? static_cast<const char*>(found) - data : size;
        qsizetype length = end - start;
        while (length > 0 && data[start + length - 1] == '\r')
            --length;
        if (!visit(QByteArrayView(data + start, length), start))
            return;
        start = end + 1;
    }
}

// The name of a section header line, or nothing for any other line. Leading blanks are allowed; the name is
// what lies between "[" and the first "]", trimmed. The file's first line may open with a byte order mark.
std::optional<QByteArrayView> headerName(QByteArrayView line, bool firstLine)
{
    if (firstLine && line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    qsizetype pos = 0;
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    if (pos >= line.size() || line[pos] != '[')
        return std::nullopt;
    const qsizetype close = line.indexOf(']', pos + 1);
    if (close < 0)
        return std::nullopt;
    return trimBlanks(line.sliced(pos + 1, close - pos - 1));
}

// A line of a section that holds a key: the trimmed key and the position of the "=". Blank lines, comments
// (";") and lines opening with "[" hold none, nor do lines without "=" or with nothing before it.
struct KeyLine
{
    QByteArrayView key;
    qsizetype eq = -1;
};

std::optional<KeyLine> keyLine(QByteArrayView line)
{
    qsizetype pos = 0;
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    if (pos >= line.size() || line[pos] == ';' || line[pos] == '[')
        return std::nullopt;
    const qsizetype eq = line.indexOf('=', pos);
    if (eq < 0)
        return std::nullopt;
    const QByteArrayView key = trimBlanks(line.first(eq));
    if (key.isEmpty())
        return std::nullopt;
    return KeyLine{key, eq};
}

// The key of a line known to hold one, read from its start; the line end need not be known.
QByteArrayView keyAt(QByteArrayView text, qsizetype start)
{
    const qsizetype eq = text.indexOf('=', start);
    return trimBlanks(text.sliced(start, eq - start));
}

// The value of a key line as read: trimmed and cut.
QString lineValue(QByteArrayView line, qsizetype eq)
{
    return cutValue(LosslessUtf8::Decode(trimBlanks(line.sliced(eq + 1))));
}

// Finds the first line of each key in little memory. A slot holds the id of a line plus one (0 is an empty slot) in
// its low bits and bits of the key's hash above them, so that lines with other keys are mostly passed over without
// reading them; a line's key is read back from the line (keyOf(id) gives it, folded) when the bits agree.
// Four-byte slots take ids below 2^26 - 1 (offsets in a file under the size limit) with six bits of the hash, and
// are sized once; eight-byte ones take ids below 2^32 - 1 with the hash's low 32 bits, which also tell a slot's
// place when the table grows.
template <typename Slot> class KeyTable
{
    static_assert(sizeof(size_t) == 8);
    static constexpr int IdBits = sizeof(Slot) == 4 ? 26 : 32;
    static constexpr Slot IdMask = (Slot(1) << IdBits) - 1;
    static constexpr int TagBits = int(sizeof(Slot)) * 8 - IdBits;
    static constexpr bool TagHoldsPlace = TagBits >= 32;

public:
    // Room for count keys without growing.
    void Reserve(size_t count)
    {
        size_t size = 16;
        while (size * 3 < count * 4)
            size *= 2;
        m_slots.assign(size, 0);
        m_count = 0;
    }

    // The id stored for the key, if any.
    template <typename KeyOf> std::optional<quint32> Find(const FoldedName& key, size_t hash, const KeyOf& keyOf) const
    {
        if (m_slots.empty())
            return std::nullopt;
        const size_t mask = m_slots.size() - 1;
        const Slot tag = Tag(hash);
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot slot = m_slots[i];
            if (slot == 0)
                return std::nullopt;
            const quint32 id = quint32((slot & IdMask) - 1);
            if ((slot >> IdBits) == tag && keyOf(id) == key)
                return id;
        }
    }

    // Stores the id of a line whose key is not in the table yet.
    template <typename KeyOf> void Insert(size_t hash, quint32 id, const KeyOf& keyOf)
    {
        if ((m_count + 1) * 4 > m_slots.size() * 3) {
            std::vector<Slot> old(std::max<size_t>(16, m_slots.size() * 2), 0);
            old.swap(m_slots);
            for (const Slot slot : old) {
                if (slot == 0)
                    continue;
                if constexpr (TagHoldsPlace)
                    Place(size_t(slot >> IdBits), slot);
                else
                    Place(keyOf(quint32((slot & IdMask) - 1)).Hash(), slot);
            }
        }
        Place(hash, (Tag(hash) << IdBits) | Slot(id + 1));
        ++m_count;
    }

private:
    static Slot Tag(size_t hash)
    {
        if constexpr (TagHoldsPlace)
            return Slot(hash & 0xFFFFFFFFu);
        else
            return Slot(hash >> (64 - TagBits));
    }

    void Place(size_t hash, Slot slot)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// The file is written through this, a piece at a time.
class PieceWriter
{
public:
    explicit PieceWriter(QSaveFile& file) : m_file(file) {}

    void Line(QByteArrayView line)
    {
        m_piece.append(line).append('\n');
        if (m_piece.size() >= WritePiece)
            Flush();
    }
    // Every line of text, with its line end normalised.
    void Lines(QByteArrayView text)
    {
        forEachLine(text, [this](QByteArrayView line, qsizetype) {
            Line(line);
            return true;
        });
    }
    // False when a write failed.
    bool Finish()
    {
        Flush();
        return m_ok;
    }

private:
    void Flush()
    {
        if (m_ok && !m_piece.isEmpty())
            m_ok = m_file.write(m_piece) == m_piece.size();
        m_piece.truncate(0); // keeps its room for the next piece
    }

    QSaveFile& m_file;
    QByteArray m_piece;
    bool m_ok = true;
};

} // namespace

// The file as read, and what was written to it since.
//
// The file's bytes are kept as they are, with only the offset of each section header: any file under the size
// limit costs little more than its own size, however short its lines. Reads go through the section's lines each
// time. A section written to is copied into an Editable form (its lines, and a table of its keys) and is read
// from there from then on; sections added by writes come after the file's own.
struct IniFile::Document
{
    // Where a line's bytes are: a block of an Editable's text.
    struct Line
    {
        quint32 block = 0;
        quint32 offset = 0;
        quint32 length = 0;
    };

    struct Editable
    {
        QByteArray header; // the header line
        // The bytes of the lines, in blocks that are filled and never moved: a long section grows without
        // copying what it holds, and without the holes that reallocating one large buffer leaves in the heap.
        std::vector<QByteArray> blocks;
        std::deque<Line> lines;     // every line but the blank ones at the end
        std::vector<Line> trailing; // blank lines at the end, kept apart so that new keys land before them
        KeyTable<quint64> keys;     // index in lines of the first line of each key

        QByteArrayView LineAt(const Line& line) const
        {
            return QByteArrayView(blocks[line.block]).sliced(line.offset, line.length);
        }
        FoldedName KeyOf(quint32 index) const { return FoldedName::FromBytes(keyAt(LineAt(lines[index]), 0)); }
        std::optional<quint32> Find(const FoldedName& key) const
        {
            return keys.Find(key, key.Hash(), [this](quint32 id) { return KeyOf(id); });
        }
        // Copies bytes into the last block, or a new one when they do not fit, and says where they are.
        Line Store(QByteArrayView bytes);
        // Stores a key line of this key at the end of the lines.
        void AddKeyLine(QByteArrayView bytes, const FoldedName& key);
    };

    QByteArray data;              // the file as read
    bool complete = true;         // false when a file was there that could not be read whole
    std::vector<quint32> headers; // offset in data of each section header line, in file order
    std::vector<bool> erased;     // the file's sections that were erased
    std::unordered_map<size_t, std::unique_ptr<Editable>> edited; // the file's sections written to
    std::vector<std::unique_ptr<Editable>> added;                 // sections made by writes
    // Sections found by name: folded name -> section id (index in headers, or headers.size() plus index in
    // added), -1 when there is none. Emptied whenever sections are erased.
    mutable QHash<QString, qint64> found;
    // The last name asked for and what Find gave, for a run of writes to one section.
    mutable QString lastName;
    mutable qint64 lastId = -1;

    void Parse();
    QByteArrayView HeaderLine(size_t index) const;
    QByteArrayView Body(size_t index) const;
    FoldedName NameOf(size_t index) const;
    static FoldedName NameOf(const Editable& section);
    qint64 Find(const QString& name) const;
    Editable* EditableOf(qint64 id) const;
    Editable& Edit(qint64 id);
    qint64 Add(const QString& name);
    std::optional<QString> Read(qint64 id, const FoldedName& key) const;
    void ForEach(qint64 id, const std::function<void(const QString&, const QString&)>& visit) const;
    bool Write(QSaveFile& file) const;
};

IniFile::Document::Line IniFile::Document::Editable::Store(QByteArrayView bytes)
{
    if (blocks.empty() || blocks.back().size() + bytes.size() > blocks.back().capacity()) {
        blocks.emplace_back();
        blocks.back().reserve(std::max(TextBlockSize, bytes.size()));
    }
    QByteArray& block = blocks.back();
    const Line line{quint32(blocks.size() - 1), quint32(block.size()), quint32(bytes.size())};
    block.append(bytes);
    return line;
}

void IniFile::Document::Editable::AddKeyLine(QByteArrayView bytes, const FoldedName& key)
{
    lines.push_back(Store(bytes));
    keys.Insert(key.Hash(), quint32(lines.size() - 1), [this](quint32 id) { return KeyOf(id); });
}

void IniFile::Document::Parse()
{
    // Counted first, so that the offsets take exactly the room they need: a file of empty sections ("[]" on
    // every line) has one for every three bytes.
    size_t count = 0;
    for (int pass = 0; pass < 2; ++pass) {
        bool first = true;
        forEachLine(data, [&](QByteArrayView line, qsizetype start) {
            if (headerName(line, first)) {
                if (pass == 0)
                    ++count;
                else
                    headers.push_back(quint32(start));
            }
            first = false;
            return true;
        });
        if (pass == 0)
            headers.reserve(count);
    }
    erased.assign(headers.size(), false);
}

QByteArrayView IniFile::Document::HeaderLine(size_t index) const
{
    QByteArrayView line;
    forEachLine(QByteArrayView(data).sliced(headers[index]), [&line](QByteArrayView first, qsizetype) {
        line = first;
        return false;
    });
    return line;
}

QByteArrayView IniFile::Document::Body(size_t index) const
{
    const qsizetype headerEnd = data.indexOf('\n', headers[index]);
    const qsizetype begin = headerEnd < 0 ? data.size() : headerEnd + 1;
    const qsizetype end = index + 1 < headers.size() ? qsizetype(headers[index + 1]) : data.size();
    return QByteArrayView(data).sliced(begin, end - begin);
}

FoldedName IniFile::Document::NameOf(size_t index) const
{
    return FoldedName::FromBytes(*headerName(HeaderLine(index), headers[index] == 0));
}

FoldedName IniFile::Document::NameOf(const Editable& section)
{
    return FoldedName::FromBytes(*headerName(section.header, false));
}

qint64 IniFile::Document::Find(const QString& name) const
{
    if (!lastName.isNull() && name == lastName)
        return lastId;
    const QString folded = foldName(trimBlanks(name));
    const auto known = found.constFind(folded);
    if (known != found.cend()) {
        lastName = name;
        lastId = *known;
        return *known;
    }
    const FoldedName wanted = FoldedName::FromFolded(folded);
    qint64 id = -1;
    for (size_t i = 0; i < headers.size() && id < 0; ++i) {
        if (!erased[i] && NameOf(i) == wanted)
            id = qint64(i);
    }
    for (size_t i = 0; i < added.size() && id < 0; ++i) {
        if (NameOf(*added[i]) == wanted)
            id = qint64(headers.size() + i);
    }
    found.insert(folded, id);
    lastName = name;
    lastId = id;
    return id;
}

IniFile::Document::Editable* IniFile::Document::EditableOf(qint64 id) const
{
    if (size_t(id) >= headers.size())
        return added[size_t(id) - headers.size()].get();
    const auto it = edited.find(size_t(id));
    return it == edited.end() ? nullptr : it->second.get();
}

IniFile::Document::Editable& IniFile::Document::Edit(qint64 id)
{
    if (Editable* editable = EditableOf(id))
        return *editable;
    // The first write to one of the file's sections: its lines are copied into the editable form.
    const size_t index = size_t(id);
    auto section = std::make_unique<Editable>();
    section->header = HeaderLine(index).toByteArray();
    const QByteArrayView body = Body(index);
    section->blocks.push_back(body.toByteArray());
    std::vector<Line> blanks;
    forEachLine(body, [&](QByteArrayView line, qsizetype start) {
        const Line place{0, quint32(start), quint32(line.size())};
        const std::optional<KeyLine> key = keyLine(line);
        if (!key && isBlankLine(line)) {
            blanks.push_back(place);
            return true;
        }
        // A line that is not blank: the blank lines before it are inside the section, not at its end.
        section->lines.insert(section->lines.end(), blanks.begin(), blanks.end());
        blanks.clear();
        section->lines.push_back(place);
        if (key) {
            const FoldedName name = FoldedName::FromBytes(key->key);
            const Editable& s = *section;
            if (!s.Find(name))
                section->keys.Insert(name.Hash(), quint32(s.lines.size() - 1), [&s](quint32 i) { return s.KeyOf(i); });
        }
        return true;
    });
    section->trailing = std::move(blanks);
    Editable& result = *section;
    edited.emplace(index, std::move(section));
    return result;
}

qint64 IniFile::Document::Add(const QString& name)
{
    auto section = std::make_unique<Editable>();
    section->header = '[' + LosslessUtf8::Encode(name) + ']';
    added.push_back(std::move(section));
    const qint64 id = qint64(headers.size() + added.size() - 1);
    found.insert(foldName(name), id);
    lastName.clear();
    return id;
}

std::optional<QString> IniFile::Document::Read(qint64 id, const FoldedName& key) const
{
    if (const Editable* section = EditableOf(id)) {
        const std::optional<quint32> index = section->Find(key);
        if (!index)
            return std::nullopt;
        const QByteArrayView line = section->LineAt(section->lines[*index]);
        return lineValue(line, keyLine(line)->eq);
    }
    std::optional<QString> value;
    forEachLine(Body(size_t(id)), [&](QByteArrayView line, qsizetype) {
        const std::optional<KeyLine> found = keyLine(line);
        if (found && FoldedName::FromBytes(found->key) == key) {
            value = lineValue(line, found->eq);
            return false;
        }
        return true;
    });
    return value;
}

void IniFile::Document::ForEach(qint64 id, const std::function<void(const QString&, const QString&)>& visit) const
{
    if (const Editable* section = EditableOf(id)) {
        for (size_t i = 0; i < section->lines.size(); ++i) {
            const QByteArrayView line = section->LineAt(section->lines[i]);
            const std::optional<KeyLine> key = keyLine(line);
            // Only the first line of each key counts.
            if (key && section->Find(FoldedName::FromBytes(key->key)) == quint32(i))
                visit(LosslessUtf8::Decode(key->key), lineValue(line, key->eq));
        }
        return;
    }
    // The first line of each key is known by a table of the keys met so far, made once at the size needed.
    const QByteArrayView body = Body(size_t(id));
    size_t keyLines = 0;
    forEachLine(body, [&keyLines](QByteArrayView line, qsizetype) {
        keyLines += keyLine(line) ? 1 : 0;
        return true;
    });
    KeyTable<quint32> seen;
    seen.Reserve(keyLines);
    const auto keyOf = [body](quint32 start) { return FoldedName::FromBytes(keyAt(body, start)); };
    forEachLine(body, [&](QByteArrayView line, qsizetype start) {
        const std::optional<KeyLine> key = keyLine(line);
        if (!key)
            return true;
        const FoldedName name = FoldedName::FromBytes(key->key);
        const size_t hash = name.Hash();
        if (seen.Find(name, hash, keyOf))
            return true;
        seen.Insert(hash, quint32(start), keyOf);
        visit(LosslessUtf8::Decode(key->key), lineValue(line, key->eq));
        return true;
    });
}

bool IniFile::Document::Write(QSaveFile& file) const
{
    PieceWriter out(file);
    const auto writeEditable = [&out](const Editable& section) {
        out.Line(section.header);
        for (const Line& line : section.lines)
            out.Line(section.LineAt(line));
        for (const Line& line : section.trailing)
            out.Line(section.LineAt(line));
    };
    out.Lines(QByteArrayView(data).first(headers.empty() ? data.size() : qsizetype(headers.front())));
    for (size_t i = 0; i < headers.size(); ++i) {
        if (erased[i])
            continue;
        if (const Editable* section = EditableOf(qint64(i))) {
            writeEditable(*section);
            continue;
        }
        out.Line(HeaderLine(i));
        out.Lines(Body(i));
    }
    for (const auto& section : added)
        writeEditable(*section);
    return out.Finish();
}

IniFile::IniFile(QString path) : m_path(std::move(path)), m_doc(std::make_unique<Document>())
{
    Document& doc = *m_doc;
    QFile file;
    if (!FileAccess::OpenRegular(m_path, file)) {
        // Nothing there reads as empty; anything else that cannot be opened is a file not read whole.
        doc.complete = FileAccess::IsMissing(m_path);
        return;
    }
    const qint64 size = file.size();
    doc.complete = false;
    if (size > MaxFileSize)
        return;
    // Read at the size the system gives, then on to the end in case the file grew meanwhile, within the limit.
    QByteArray data(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 read = file.read(data.data() + got, size - got);
        if (read <= 0)
            break;
        got += read;
    }
    data.truncate(got);
    char piece[16384];
    for (;;) {
        const qint64 read = file.read(piece, sizeof piece);
        if (read < 0)
            return;
        if (read == 0)
            break;
        if (data.size() + read > MaxFileSize)
            return;
        data.append(piece, read);
    }
    doc.complete = true;
    doc.data = std::move(data);
    doc.Parse();
}

IniFile::~IniFile() = default;

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const qint64 id = m_doc->Find(section);
    if (id < 0)
        return defaultValue;
    return m_doc->Read(id, FoldedName::FromFolded(foldName(trimBlanks(key)))).value_or(defaultValue);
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
    ForEachValue(section, [&values](const QString& key, const QString& value) { values.append({key, value}); });
    return values;
}

void IniFile::ForEachValue(const QString& section,
                           const std::function<void(const QString& key, const QString& value)>& visit) const
{
    const qint64 id = m_doc->Find(section);
    if (id >= 0)
        m_doc->ForEach(id, visit);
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

    qint64 id = m_doc->Find(sectionName);
    if (id < 0)
        id = m_doc->Add(sectionName);
    Document::Editable& target = m_doc->Edit(id);
    const FoldedName name = FoldedName::FromFolded(foldName(keyName));
    QByteArray line;
    if (const std::optional<quint32> index = target.Find(name)) {
        // The line keeps the spelling of its key; its new bytes are stored after the others.
        Document::Line& old = target.lines[*index];
        line = keyAt(target.LineAt(old), 0).toByteArray();
        line.append('=');
        LosslessUtf8::AppendEncoded(line, value);
        if (line.size() <= MaxLineSize)
            old = target.Store(line);
        return;
    }
    line = LosslessUtf8::Encode(keyName);
    line.append('=');
    LosslessUtf8::AppendEncoded(line, value);
    if (line.size() <= MaxLineSize)
        target.AddKeyLine(line, name);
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
    Document& doc = *m_doc;
    const FoldedName name = FoldedName::FromFolded(foldName(trimBlanks(section)));
    for (size_t i = 0; i < doc.headers.size(); ++i) {
        if (!doc.erased[i] && doc.NameOf(i) == name) {
            doc.erased[i] = true;
            doc.edited.erase(i);
        }
    }
    auto& added = doc.added;
    added.erase(
        std::remove_if(added.begin(), added.end(), [&name](const auto& s) { return Document::NameOf(*s) == name; }),
        added.end());
    doc.found.clear();
    doc.lastName.clear();
}

bool IniFile::UpdateFile(QString* error)
{
    const auto refused = [this, error] {
        if (error)
            *error = QStringLiteral("Ne peut écrire dans %1").arg(m_path);
        return false;
    };
    // A file that was there but could not be read whole would be replaced by what little was read of it.
    if (!m_doc->complete)
        return refused();
    // The old file is replaced whole or not at all. Writing in place when that is impossible is never allowed.
    QSaveFile file(m_path);
    if (!AtomicWrite::Open(file))
        return refused();
    if (!m_doc->Write(file))
        file.cancelWriting();
    if (!AtomicWrite::Commit(file))
        return refused();
    return true;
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
