/*
 * Builds date-time texts in two styles, fixed digits and locale formats. Both first replace an
 * invalid value through Shown, then append the time unless IsMidnight drops it. The locale formats
 * are rewritten character by character, leaving quoted literal text untouched.
 */
#include "DateTimeText.h"

namespace DateTimeText {

namespace {

// The moment shown: the zero date stands for a date-time that is not valid.
QDateTime Shown(const QDateTime& value)
{
    return value.isValid() ? value : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

bool IsMidnight(const QTime& time)
{
    // Milliseconds are ignored, so 00:00:00.500 also counts as midnight.
    return time.hour() == 0 && time.minute() == 0 && time.second() == 0;
}

} // namespace

QString ShortDateFormat(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            // A doubled quote, which stands for a literal one, flips the flag twice and so leaves
            // it as it was.
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        // The whole run of y is taken at once, so "dd/MM/yy" becomes "dd/MM/yyyy" while a run of
        // four stays as it is.
        if (!quoted && c == u'y') {
            qsizetype run = 0;
            while (i + run < format.size() && format.at(i + run) == u'y')
                ++run;
            // A two-digit year would make the zero date read as 99.
            out += run == 2 ? QStringLiteral("yyyy") : QString(run, u'y');
            i += run;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString LongTimeFormat(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    // Dropping the zone letters can leave a space behind: "HH:mm:ss t" becomes "HH:mm:ss " and is
    // trimmed here.
    return out.simplified();
}

QString Numeric(const QDateTime& value)
{
    const QDateTime shown = Shown(value);
    QString text = shown.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (!IsMidnight(shown.time()))
        text += shown.time().toString(QStringLiteral(" HH:mm:ss"));
    return text;
}

QString Local(const QDateTime& value)
{
    const QDateTime shown = Shown(value);
    const QLocale locale;
    QString text = locale.toString(shown.date(), ShortDateFormat(locale));
    if (!IsMidnight(shown.time()))
        text += u' ' + locale.toString(shown.time(), LongTimeFormat(locale));
    return text;
}

} // namespace DateTimeText
