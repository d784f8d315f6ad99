/*
 * Checks FormatDateTime, which turns a double counting days from 30 December 1899 into text by a
 * pattern of letters. Each table row supplies a pattern, a value and the text wanted, and Qt Test
 * runs the matching slot once per row. At() builds the values from a date part and a time part, so
 * a row can be read as a clock time. A second, smaller table feeds whole milliseconds through a
 * fixed pattern to see where the fields are cut.
 */
#include "platform/FormatDateTime.h"

#include <QTest>

#include <limits>

namespace {

// A date-time from whole days and a time of day.
TDateTime At(double days, int hour, int minute = 0, int second = 0, int msec = 0)
{
    // The time is summed in milliseconds and divided once by the 86400000 of a day: 01:02:03.004
    // is 3723004 / 86400000.
    return days + (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
}

// 15 March 2023, a Wednesday.
constexpr double March15 = 45000;

} // namespace

class tst_FormatDateTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void patterns_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("hh:nn:ss") << "hh:nn:ss" << At(0, 1, 2, 3, 4) << "01:02:03";
        QTest::newRow("seconds truncated") << "hh:nn:ss" << At(0, 0, 0, 59, 999) << "00:00:59";
        QTest::newRow("last millisecond of a day") << "hh:nn:ss" << At(0, 23, 59, 59, 999) << "23:59:59";
        QTest::newRow("25 hours wrap") << "hh:nn:ss" << 90000000.0 / 86400000.0 << "01:00:00";
        QTest::newRow("capitals") << "HH:NN:SS" << At(0, 1, 2, 3) << "01:02:03";
        QTest::newRow("no leading zeros") << "h:n:s" << At(0, 1, 2, 3) << "1:2:3";
        QTest::newRow("milliseconds") << "zzz|z" << At(0, 0, 0, 0, 5) << "005|5";
        // The value goes to the nearest millisecond first, and only then are the larger fields
        // cut: 0.6 ms becomes 1, 0.4 ms becomes 0.
        QTest::newRow("sub-millisecond rounds up") << "zzz" << 0.6 / 86400000.0 << "001";
        QTest::newRow("sub-millisecond rounds down") << "zzz" << 0.4 / 86400000.0 << "000";
        QTest::newRow("zero date") << "dd/mm/yyyy" << 0.0 << "30/12/1899";
        QTest::newRow("short date") << "d/m/yy" << 2.0 << "1/1/00";
        QTest::newRow("yy and yyyy") << "yy yyyy" << 36526.0 << "00 2000";
        QTest::newRow("m after h is minutes") << "hh:mm" << At(0, 1, 2) << "01:02";
        QTest::newRow("m after h past a quote") << "h 'h' m" << At(0, 9, 5) << "9 h 5";
        // The d in between ends the link with h, so m is the month, 3, and not the 5 minutes.
        QTest::newRow("m after another letter is the month") << "h d m" << At(March15, 9, 5) << "9 15 3";
        // French names are expected although the test sets no locale.
        QTest::newRow("day and month names") << "ddd dddd mmm mmmm" << March15 << "mer. mercredi mars mars";
        QTest::newRow("long date") << "dddddd" << 0.0 << QStringLiteral("samedi 30 décembre 1899");
        QTest::newRow("ddddd") << "ddddd" << March15 << "15/03/2023";
        QTest::newRow("am/pm afternoon") << "h:nn am/pm" << At(0, 13, 5) << "1:05 pm";
        QTest::newRow("AM/PM morning") << "hh:nn AM/PM" << At(0, 9, 5) << "09:05 AM";
        QTest::newRow("a/p at midnight") << "h a/p" << At(0, 0, 30) << "12 a";
        QTest::newRow("A/P at noon") << "h A/P" << At(0, 12) << "12 P";
        QTest::newRow("ampm") << "h ampm" << At(0, 15) << "3 PM";
        // A marker reaches back to the nearest hour field alone: 15 stays 15 in the first and
        // becomes 03 in the second.
        QTest::newRow("only the last hour before am/pm") << "hh hh am/pm" << At(0, 15) << "15 03 pm";
        QTest::newRow("quoted am/pm is text") << "hh 'am/pm'" << At(0, 15) << "15 am/pm";
        QTest::newRow("quotes") << "'le' dd \"à\" hh" << At(March15, 8) << QStringLiteral("le 15 à 08");
        QTest::newRow("unclosed quote") << "hh 'reste" << At(0, 8) << "08 reste";
        QTest::newRow("other characters") << "hh-nn x" << At(0, 8, 5) << "08-05 x";
        QTest::newRow("c with a time") << "c" << At(March15, 13, 5, 7) << "15/03/2023 13:05:07";
        QTest::newRow("c at midnight") << "c" << March15 << "15/03/2023";
        QTest::newRow("empty pattern") << "" << At(March15, 12) << "15/03/2023 12:00:00";
        QTest::newRow("t and tt") << "t|tt" << At(0, 13, 5, 7) << "13:05|13:05:07";
        // The fraction counts forward even below zero: -1.25 is day -1, 29 December, plus 0.25
        // day, 06:00. Plain arithmetic on the timeline would give 18:00 on the 28th.
        QTest::newRow("negative value") << "dd/mm/yyyy hh:nn" << -1.25 << "29/12/1899 06:00";
        QTest::newRow("not a number") << "c" << std::numeric_limits<double>::quiet_NaN() << "30/12/1899";
        QTest::newRow("infinite") << "c" << std::numeric_limits<double>::infinity() << "30/12/1899";
        // 1e300 days cannot be held as a 64-bit count of milliseconds, so the expected result is
        // day zero at midnight, as for the two rows above.
        QTest::newRow("beyond 64-bit milliseconds") << "c" << 1e300 << "30/12/1899";
    }
    void patterns()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatDateTime(format, value), expected);
    }

    // Whole milliseconds m as a date-time: each field is cut, never rounded up.
    void millisecondsTruncate_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("just under a second") << qint64(999) << "00:00:00";
        QTest::newRow("just under a minute") << qint64(59999) << "00:00:59";
        QTest::newRow("just under an hour") << qint64(3599999) << "00:59:59";
        QTest::newRow("one minute") << qint64(60000) << "00:01:00";
        QTest::newRow("just under a day") << qint64(86399999) << "23:59:59";
        QTest::newRow("a day") << qint64(86400000) << "00:00:00";
        // 365 whole days, then 3723000 ms, which is 1 h 2 min 3 s.
        QTest::newRow("a year and a bit") << qint64(31536000000) + 3723000 << "01:02:03";
    }
    void millisecondsTruncate()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, expected);
        // Dividing can leave the double a hair under the whole millisecond; without rounding to
        // it, 60000 ms could print 00:00:59.
        QCOMPARE(FormatDateTime(QStringLiteral("hh:nn:ss"), double(ms) / 86400000.0), expected);
    }
};

QTEST_GUILESS_MAIN(tst_FormatDateTime)
#include "tst_FormatDateTime.moc"
