/*
 * Formats a date-time by walking a pattern from left to right, one run of equal letters at a time.
 * The value is decoded once into calendar and clock fields, which stay fixed while Append turns
 * each run into text. Composite fields such as c and t are expanded by calling Append again on a
 * constant pattern. Two fields depend on their surroundings: m looks back to the last letter seen,
 * and h looks ahead for an am/pm marker.
 */
#include "FormatDateTime.h"

#include <QDate>
#include <QLocale>

#include <cmath>

namespace {

// These constants are patterns in the same language and go back through Append. None may contain a
// field that leads back to itself, such as tt inside LongTimeFormat, or the expansion would never
// end.
const QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
const QString LongDateFormat = QStringLiteral("dddd d mmmm yyyy");
const QString ShortTimeFormat = QStringLiteral("hh:nn");
const QString LongTimeFormat = QStringLiteral("hh:nn:ss");
const QChar DateSeparator = u'/';
const QChar TimeSeparator = u':';
const QString TimeAMString = QStringLiteral("AM");
const QString TimePMString = QStringLiteral("PM");

// The value split into its calendar date and its time of day.
struct Decoded
{
    QDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

// Each field is cut from the milliseconds since midnight by whole division. For 38536000 the hour
// is 10, 38536000 / 60000 = 642 leaves minute 42, and 38536 seconds leave second 16.
Decoded Decode(TDateTime value)
{
    const DateTime::Parts parts = DateTime::Split(value);
    const qint64 timeOfDay = parts.msOfDay;

    Decoded d;
    d.date = parts.date;
    d.hour = int(timeOfDay / 3600000);
    d.minute = int(timeOfDay / 60000 % 60);
    d.second = int(timeOfDay / 1000 % 60);
    d.msec = int(timeOfDay % 1000);
    return d;
}

// At least `digits` digits, zeros in front, the sign before them.
QString Number(qint64 n, int digits)
{
    // The sign comes off before padding, so -5 on four digits gives "-0005". Padding never
    // shortens: 12026 on four digits keeps all five.
    QString text = QString::number(n < 0 ? -n : n).rightJustified(digits, u'0');
    return n < 0 ? u'-' + text : text;
}

bool StartsWith(const QString& format, qsizetype at, QLatin1StringView word)
{
    return QStringView(format).mid(at).startsWith(word, Qt::CaseInsensitive);
}

class Formatter
{
public:
    // The locale is fixed, so day and month names do not follow the system settings.
    explicit Formatter(TDateTime value) : m_value(Decode(value)), m_locale(QLocale::French, QLocale::France) {}

    QString Format(const QString& format)
    {
        QString out;
        Append(out, format.isEmpty() ? QStringLiteral("c") : format);
        return out;
    }

private:
    // Appends to out, so a nested call simply continues the text. Every branch must move i forward
    // by what it consumed, or the loop would not end.
    void Append(QString& out, const QString& format)
    {
        // Only letters outside quotes change this, so in "hh:mm" the separator does not hide the
        // h. It is local to each call: an hour inside an expanded t does not turn a following m of
        // the outer pattern into minutes.
        QChar lastLetter;
        qsizetype i = 0;
        while (i < format.size()) {
            const QChar c = format.at(i);
            const QChar token = c.toUpper();
            const qsizetype count = RunLength(format, i);
            if (c == u'\'' || c == u'"') {
                const qsizetype close = format.indexOf(c, i + 1);
                const qsizetype end = close < 0 ? format.size() : close;
                // The quotes themselves are dropped, so an empty pair adds nothing.
                out += QStringView(format).mid(i + 1, end - i - 1);
                i = close < 0 ? end : end + 1;
                continue;
            }
            if (token >= u'A' && token <= u'Z') {
                // An m right after an h-field is read as minutes.
                const bool minutes = token == u'M' && lastLetter == u'H';
                // Set for minutes too, so in "h:m m" the second m is the month again.
                lastLetter = token;
                if (minutes) {
                    out += Number(m_value.minute, count >= 2 ? 2 : 1);
                    i += count;
                    continue;
                }
            }
            switch (token.unicode()) {
            case u'C':
                Append(out, ShortDateFormat);
                // Milliseconds do not count here: 00:00:00.500 still prints only the date.
                if (m_value.hour != 0 || m_value.minute != 0 || m_value.second != 0) {
                    out += u' ';
                    Append(out, LongTimeFormat);
                }
                i += count;
                break;
            case u'D':
                AppendDay(out, count);
                i += count;
                break;
            case u'M':
                AppendMonth(out, count);
                i += count;
                break;
            case u'Y':
                // One y acts like yy and three like yyyy: 2026 gives "26" or "2026".
                out += count <= 2 ? Number(m_value.date.year() % 100, 2) : Number(m_value.date.year(), 4);
                i += count;
                break;
            case u'H':
                // The search starts after this run, since another h would end it. At 15 hours "h
                // ampm" gives "3 PM" and "h" alone gives "15".
                out += Number(TwelveHourClockFollows(format, i + count) ? Hour12() : m_value.hour, count >= 2 ? 2 : 1);
                i += count;
                break;
            case u'N':
                out += Number(m_value.minute, count >= 2 ? 2 : 1);
                i += count;
                break;
            case u'S':
                out += Number(m_value.second, count >= 2 ? 2 : 1);
                i += count;
                break;
            case u'Z':
                // The count is a minimum width: 7 ms reads "7", "07" or "007", while 123 ms reads
                // "123" even for a single z.
                out += Number(m_value.msec, count >= 3 ? 3 : int(count));
                i += count;
                break;
            case u'T':
                Append(out, count == 1 ? ShortTimeFormat : LongTimeFormat);
                i += count;
                break;
            case u'A':
                // The marker's own length is used rather than count, which covers only the run of
                // a's.
                i += AppendAmPm(out, format, i);
                break;
            case u'/':
                out += DateSeparator;
                ++i;
                break;
            case u':':
                out += TimeSeparator;
                ++i;
                break;
            default:
                // Copies c rather than token, so an unknown letter keeps its case.
                out += c;
                ++i;
                break;
            }
        }
    }

    // Letters repeat case-insensitively ("hH" is one run of two); any other character stands alone.
    static qsizetype RunLength(const QString& format, qsizetype at)
    {
        const QChar token = format.at(at).toUpper();
        if (token < u'A' || token > u'Z')
            return 1;
        qsizetype end = at + 1;
        while (end < format.size() && format.at(end).toUpper() == token)
            ++end;
        return end - at;
    }

    // Looks ahead from an hour field to the next "a" or "h" outside quotes.
    static bool TwelveHourClockFollows(const QString& format, qsizetype from)
    {
        // Holds the character that opened the literal and is null outside one, so the other kind
        // of quote inside it is plain text.
        QChar quote;
        for (qsizetype i = from; i < format.size(); ++i) {
            const QChar c = format.at(i);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'a' || c == u'A') {
                // The first a decides, even when it starts no marker.
                return StartsWith(format, i, QLatin1StringView("am/pm")) ||
                       StartsWith(format, i, QLatin1StringView("a/p")) ||
                       StartsWith(format, i, QLatin1StringView("ampm"));
            } else if (c == u'h' || c == u'H') {
                // A marker belongs to the nearest hour field before it: in "h h am/pm" the first h
                // stays on the 24-hour clock.
                return false;
            }
        }
        return false;
    }

    int Hour12() const
    {
        // Hours 0 and 12 both give 12, and 15 gives 3.
        const int hour = m_value.hour % 12;
        return hour == 0 ? 12 : hour;
    }

    // Returns how many characters of the pattern were used.
    qsizetype AppendAmPm(QString& out, const QString& format, qsizetype at)
    {
        const bool pm = m_value.hour >= 12;
        if (StartsWith(format, at, QLatin1StringView("am/pm"))) {
            // The letters keep the case in which the pattern writes them.
            out += format.mid(pm ? at + 3 : at, 2);
            return 5;
        }
        if (StartsWith(format, at, QLatin1StringView("a/p"))) {
            out += format.at(pm ? at + 2 : at);
            return 3;
        }
        if (StartsWith(format, at, QLatin1StringView("ampm"))) {
            out += pm ? TimePMString : TimeAMString;
            return 4;
        }
        // A lone a is plain text. Using up one character lets the next one be tested afresh.
        out += format.at(at);
        return 1;
    }

    void AppendDay(QString& out, qsizetype count)
    {
        switch (count) {
        case 1:
        case 2:
            // The run length doubles as the minimum width: day 5 reads "5" or "05", and day 15
            // reads "15" for both.
            out += Number(m_value.date.day(), int(count));
            break;
        case 3:
            out += m_locale.dayName(m_value.date.dayOfWeek(), QLocale::ShortFormat);
            break;
        case 4:
            out += m_locale.dayName(m_value.date.dayOfWeek(), QLocale::LongFormat);
            break;
        case 5:
            Append(out, ShortDateFormat);
            break;
        // Six letters or more end up here.
        default:
            Append(out, LongDateFormat);
            break;
        }
    }

    void AppendMonth(QString& out, qsizetype count)
    {
        switch (count) {
        case 1:
        case 2:
            out += Number(m_value.date.month(), int(count));
            break;
        case 3:
            out += m_locale.monthName(m_value.date.month(), QLocale::ShortFormat);
            break;
        // Runs longer than four also give the full name.
        default:
            out += m_locale.monthName(m_value.date.month(), QLocale::LongFormat);
            break;
        }
    }

    Decoded m_value;
    QLocale m_locale;
};

} // namespace

QString FormatDateTime(const QString& format, TDateTime value)
{
    return Formatter(value).Format(format);
}
