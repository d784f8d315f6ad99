/*
 * Turns a day-count value into text in the default locale: the value is split into a date and a
 * time of day, and the locale's own patterns are adjusted before QLocale applies them. Both
 * pattern walks track quotes, so letters inside literal text are never taken for fields.
 */
#include "DateTimeToStr.h"

#include <QLocale>

#include <cmath>

namespace DateTimeToStrDetail {

QString ShortDateFormat(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            // A doubled quote toggles twice, so the state after it is the same as before.
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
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
    // Dropping the zone can leave a stray space, as when "HH:mm:ss t" becomes "HH:mm:ss ", and
    // this removes it.
    return out.simplified();
}

} // namespace DateTimeToStrDetail

QString DateTimeToStr(TDateTime value)
{
    const DateTime::Parts parts = DateTime::Split(value);
    const QDate date = parts.date;
    const QTime time = QTime::fromMSecsSinceStartOfDay(parts.msOfDay);

    const QLocale locale;
    QString text = locale.toString(date, DateTimeToStrDetail::ShortDateFormat(locale));
    // Milliseconds are not tested: half a second past midnight still gives the date alone.
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += u' ' + locale.toString(time, DateTimeToStrDetail::LongTimeFormat(locale));
    return text;
}
