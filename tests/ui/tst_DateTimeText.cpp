/*
 * Compares the texts made by DateTimeText with literal strings, for a fixed numeric form and for a
 * form that follows the default locale. The default locale is state shared by the whole process:
 * initTestCase sets it to French, and a test that changes it has to put French back before it can
 * return. In French both forms read the same, so the two are told apart only under US settings.
 */
#include "ui/DateTimeText.h"

#include <QTest>

// The dates and times the windows show: the About box's fixed digits and the status bar's locale text, here with
// French settings.
class tst_DateTimeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void texts_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("numeric");
        QTest::addColumn<QString>("local");
        const QDate day(2026, 12, 15);
        QTest::newRow("date and time") << QDateTime(day, QTime(10, 42, 16)) << "15/12/2026 10:42:16"
                                       << "15/12/2026 10:42:16";
        QTest::newRow("midnight shows the date only") << QDateTime(day, QTime(0, 0)) << "15/12/2026"
                                                      << "15/12/2026";
        QTest::newRow("one second after midnight")
            << QDateTime(QDate(2000, 1, 2), QTime(0, 0, 1)) << "02/01/2000 00:00:01"
            << "02/01/2000 00:00:01";
        QTest::newRow("afternoon, 24-hour clock")
            << QDateTime(QDate(2003, 7, 9), QTime(15, 5, 9)) << "09/07/2003 15:05:09"
            << "09/07/2003 15:05:09";
        // The fraction is dropped before the test for midnight: 00:00:00.500 becomes 00:00:00, and
        // the time is left off.
        QTest::newRow("half a second after midnight counts as midnight")
            << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0, 500)) << "01/01/2000"
            << "01/01/2000";
        // An invalid QDateTime still gives text, the date 30/12/1899, and not an empty string.
        QTest::newRow("no date: the zero date") << QDateTime() << "30/12/1899"
                                                << "30/12/1899";
    }
    void texts()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, numeric);
        QFETCH(QString, local);
        QCOMPARE(DateTimeText::Numeric(value), numeric);
        QCOMPARE(DateTimeText::Local(value), local);
    }

    // The fixed digits do not follow the locale; the local text does.
    void numericIgnoresTheLocale()
    {
        const QDateTime value(QDate(2023, 3, 15), QTime(13, 5, 7));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString numeric = DateTimeText::Numeric(value);
        const QString local = DateTimeText::Local(value);
        // French comes back before anything is compared, because a failed check returns from the
        // function at once and would leave US settings to the tests that follow.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QCOMPARE(numeric, QStringLiteral("15/03/2023 13:05:07"));
        // Only the date and the space after it are compared, as the spelling of the 12-hour time
        // can differ between releases of the locale data.
        QVERIFY(local.startsWith(QStringLiteral("3/15/2023 ")));
    }

    void localeFormats()
    {
        // Two-digit years are widened; time zones are left out.
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(DateTimeText::ShortDateFormat(us), QStringLiteral("M/d/yyyy"));
        // In a Qt time format the letter t stands for the time zone.
        QVERIFY(!DateTimeText::LongTimeFormat(us).contains(u't'));
        QCOMPARE(DateTimeText::LongTimeFormat(QLocale(QLocale::French, QLocale::France)), QStringLiteral("HH:mm:ss"));
    }
};

QTEST_GUILESS_MAIN(tst_DateTimeText)
#include "tst_DateTimeText.moc"
