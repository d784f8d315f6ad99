/*
 * Tests the free functions that give a file's size, date and icon, and the text made from a size,
 * against files created in one temporary directory. The directory and the default locale are
 * shared by all tests, so each test uses file names of its own and French is restored after any
 * change. A missing file is reported by value, as size -1, an invalid date or a null icon, and
 * these values are also followed into the text functions. The last tests cover names and entries
 * that ordinary file code trips over: a FIFO, and a name that is not UTF-8.
 */
#include "FifoTrap.h"
#include "JpegTestFiles.h"
#include "RawFileNames.h"
#include "TestFiles.h"
#include "TestIconTheme.h"
#include "platform/LosslessUtf8.h"
#include "ui/DateTimeText.h"
#include "ui/FileManager.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// A file time can be set only on an open file. ReadWrite keeps the contents, where WriteOnly alone
// would cut the file to nothing.
bool SetModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

// Creates the file or empties an existing one, then sets its length without writing data, so even
// a size of gigabytes costs no time.
bool Touch(const QString& path, qint64 size = 0)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

} // namespace

// File size and date queries, the size as text with a unit and the date-time text, with French settings.
class tst_FileManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void sizeUnits()
    {
        QCOMPARE(SizeUnits.size(), size_t(5));
        QCOMPARE(SizeUnits[0], QStringLiteral(" o"));
        QCOMPARE(SizeUnits[1], QStringLiteral(" Ko"));
        QCOMPARE(SizeUnits[2], QStringLiteral(" Mo"));
        QCOMPARE(SizeUnits[3], QStringLiteral(" Go"));
        QCOMPARE(SizeUnits[4], QStringLiteral(" To"));
    }

    void formatFileSize_data()
    {
        // Unit and decimals in these rows go with the number of digits in the byte count, not with
        // the quotient. 100000 has six digits, so it is divided by 1024 once, giving 97.65625, and
        // gets one decimal: 97,7 Ko. 1000 has four and is already counted in Ko, as 1000 / 1024 =
        // 0.98.
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("text");
        // The worked table.
        QTest::newRow("zero") << 0.0 << "0,00 o";
        // The value GetFileSize returns for a missing file is formatted like any other number.
        QTest::newRow("no file") << -1.0 << "-1,00 o";
        QTest::newRow("three digits, one decimal") << 999.0 << "999,0 o";
        QTest::newRow("1000 counts in Ko") << 1000.0 << "0,98 Ko";
        // 1152 / 1024 is exactly 1.125, a true tie in binary too. Rounding halves to even would
        // give 1,12 here.
        QTest::newRow("1152, a tie rounded up") << 1152.0 << "1,13 Ko";
        QTest::newRow("1536") << 1536.0 << "1,50 Ko";
        QTest::newRow("100 000") << 100000.0 << "97,7 Ko";
        QTest::newRow("1 000 000") << 1000000.0 << "0,95 Mo";
        QTest::newRow("123 456 789") << 123456789.0 << "117,7 Mo";
        QTest::newRow("largest 32-bit") << 2147483647.0 << "2,00 Go";
        QTest::newRow("10^12") << 1e12 << "0,91 To";
        // Around the unit steps and the rounding.
        QTest::newRow("1023 rounds up to 1,00 Ko") << 1023.0 << "1,00 Ko";
        QTest::newRow("one digit") << 7.0 << "7,00 o";
        QTest::newRow("two digits") << 99.0 << "99,00 o";
        QTest::newRow("100 has one decimal") << 100.0 << "100,0 o";
        QTest::newRow("1024") << 1024.0 << "1,00 Ko";
        QTest::newRow("9999") << 9999.0 << "9,76 Ko";
        QTest::newRow("10^9") << 1e9 << "0,93 Go";
        QTest::newRow("4 GiB") << 4294967296.0 << "4,00 Go";
        QTest::newRow("just below 10^13") << 9999999999999.0 << "9,09 To";
        QTest::newRow("a half rounds away from zero") << 0.125 << "0,13 o";
        QTest::newRow("a negative half too") << -0.125 << "-0,13 o";
        QTest::newRow("a quarter") << 2.375 << "2,38 o";
        QTest::newRow("below a half stays") << 0.1249 << "0,12 o";
        // Rounding leaves a negative zero, whose minus sign must not reach the text.
        QTest::newRow("negative rounding to zero has no sign") << -0.001 << "0,00 o";
        QTest::newRow("negative zero") << -0.0 << "0,00 o";
        // Two decimals stay even though rounding has added a digit before the comma.
        QTest::newRow("rounding carries into the units") << 9.999 << "10,00 o";
    }
    void formatFileSize()
    {
        QFETCH(double, size);
        QFETCH(QString, text);
        QCOMPARE(FormatFileSize(size), text);
    }

    void formatFileSizeFollowsTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString english = FormatFileSize(1536);
        // Restored before the comparison, since a failing check would return and leave the US
        // locale to the later tests. Only the decimal separator follows the locale; the unit stays
        // Ko.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QCOMPARE(english, QStringLiteral("1.50 Ko"));
    }

    void formatFileSizeOutsideItsRange()
    {
        // Beyond 10^13 the unit stays " To"; odd values give some text, never a crash.
        QCOMPARE(FormatFileSize(1e13), QStringLiteral("9,09 To"));
        // No exact text is asked for beyond the range, only that the largest unit is kept and
        // there is no step past the end of SizeUnits.
        QVERIFY(FormatFileSize(1e20).endsWith(QStringLiteral(" To")));
        QVERIFY(!FormatFileSize(std::numeric_limits<double>::quiet_NaN()).isEmpty());
        QVERIFY(!FormatFileSize(std::numeric_limits<double>::infinity()).isEmpty());
        QVERIFY(!FormatFileSize(-std::numeric_limits<double>::infinity()).isEmpty());
    }

    void fileSize()
    {
        const QString path = m_dir.filePath(QStringLiteral("a.bin"));
        QVERIFY(Touch(path, 1536));
        QCOMPARE(GetFileSize(path), qint64(1536));
        const QString empty = m_dir.filePath(QStringLiteral("empty.bin"));
        QVERIFY(Touch(empty));
        QCOMPARE(GetFileSize(empty), qint64(0));
        // -1 keeps a missing file apart from an empty one, whose size is 0.
        QCOMPARE(GetFileSize(m_dir.filePath(QStringLiteral("missing.bin"))), qint64(-1));
        QCOMPARE(GetFileSize(QString()), qint64(-1));
        QCOMPARE(GetFileSize(m_dir.filePath(QStringLiteral("missing/deeper.bin"))), qint64(-1));
        // A folder is an entry too.
        QVERIFY(GetFileSize(m_dir.path()) >= 0);
    }

    void fileSizeOfARelativePath()
    {
        const QString path = m_dir.filePath(QStringLiteral("relative.bin"));
        QVERIFY(Touch(path, 77));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        const qint64 size = GetFileSize(QStringLiteral("relative.bin"));
        const QDateTime date = GetFileDate(QStringLiteral("relative.bin"));
        // Both results are taken first and checked only after the working directory is back, so a
        // failed check cannot leave the process in the temporary directory.
        QDir::setCurrent(previous);
        QCOMPARE(size, qint64(77));
        QVERIFY(date.isValid());
    }

    void sizeOfALargeFile()
    {
        // Sparse: no disc space is used.
        const QString path = m_dir.filePath(QStringLiteral("large.bin"));
        // This is 3 * 2^30 bytes, above the signed 32-bit limit of 2147483647, so a size squeezed
        // through an int would come out wrong.
        QVERIFY(Touch(path, 3221225472LL));
        QCOMPARE(GetFileSize(path), qint64(3221225472LL));
        QCOMPARE(FormatFileSize(GetFileSize(path)), QStringLiteral("3,00 Go"));
        QFile::remove(path);
    }

    void fileDate_data()
    {
        QTest::addColumn<QDateTime>("written");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2026, 12, 15);
        // Dates are cut down to even seconds, never rounded up: 17.9 s becomes 16 s, and
        // 23:59:59.999 becomes 23:59:58, which stays on the same day.
        QTest::newRow("odd second becomes even")
            << QDateTime(day, QTime(10, 42, 17, 900)) << QDateTime(day, QTime(10, 42, 16));
        QTest::newRow("even second stays") << QDateTime(day, QTime(10, 42, 16)) << QDateTime(day, QTime(10, 42, 16));
        QTest::newRow("milliseconds dropped")
            << QDateTime(day, QTime(23, 59, 59, 999)) << QDateTime(day, QTime(23, 59, 58));
        QTest::newRow("midnight") << QDateTime(day, QTime(0, 0, 1)) << QDateTime(day, QTime(0, 0));
        QTest::newRow("long ago") << QDateTime(QDate(1985, 3, 4), QTime(8, 0, 0))
                                  << QDateTime(QDate(1985, 3, 4), QTime(8, 0, 0));
    }
    void fileDate()
    {
        QFETCH(QDateTime, written);
        QFETCH(QDateTime, expected);
        const QString path = m_dir.filePath(QStringLiteral("dated.bin"));
        QVERIFY(Touch(path, 10));
        // The date is set last, because creating and resizing the file stamp it with the current
        // time.
        QVERIFY(SetModified(path, written));
        QCOMPARE(GetFileDate(path), expected);
    }

    void fileDateOfNothing()
    {
        QVERIFY(!GetFileDate(m_dir.filePath(QStringLiteral("missing.bin"))).isValid());
        QVERIFY(!GetFileDate(QString()).isValid());
        // An invalid date passed on to the text function shows as the zero date.
        QCOMPARE(DateTimeText::Local(GetFileDate(QString())), QStringLiteral("30/12/1899"));
    }

    void smallIcons()
    {
        // An empty path has no icon; a name never fails, whatever icon theme the desktop has.
        QVERIFY(SmallIconFor(QString()).isNull());
        // The result depends on the desktop's theme, so the call only has to return.
        SmallIconFor(m_dir.filePath(QStringLiteral("missing.jpg")));
    }

    void smallIconFromTheTheme()
    {
        // A theme of our own with one icon for JPEG pictures; theme icons are looked up lazily, so they are
        // checked while the theme is in place.
        const TestIconTheme theme(qRgb(10, 20, 30), qRgb(10, 20, 30));
        QVERIFY(theme.isValid());
        // No photo.jpg is created, so the type can come only from the name.
        const QIcon jpeg = SmallIconFor(m_dir.filePath(QStringLiteral("photo.jpg")));
        QVERIFY(!jpeg.isNull());
        QCOMPARE(jpeg.pixmap(16, 16).toImage().pixel(8, 8), qRgb(10, 20, 30));
        // The theme has nothing for text files, and no general icon may take its place.
        QVERIFY(SmallIconFor(m_dir.filePath(QStringLiteral("notes.txt"))).isNull());
        // Without an extension the type is known by the content, read from the file.
        const QString unnamed = m_dir.filePath(QStringLiteral("photo-without-extension"));
        // The contents must exist before the lookup, because the bytes are all there is to tell
        // the type by.
        QVERIFY(writeTestFile(unnamed, JpegTestFiles::SyntheticJpeg(8, 8)));
        const QIcon sniffed = SmallIconFor(unnamed);
        QVERIFY(!sniffed.isNull());
        QCOMPARE(sniffed.pixmap(16, 16).toImage().pixel(8, 8), qRgb(10, 20, 30));
    }

    // A FIFO named like a picture is a missing file here too, and is never opened.
    void fifoIsAMissingFile()
    {
        FifoTrap trap(m_dir.filePath(QStringLiteral("pipe.jpg")));
        QVERIFY(trap.IsMade());
        QCOMPARE(GetFileSize(trap.Path()), qint64(-1));
        QVERIFY(!GetFileDate(trap.Path()).isValid());
        // Called only to see whether it opens the FIFO. Opening one for reading normally blocks
        // until a writer appears, which would freeze the program.
        SmallIconFor(trap.Path());
        QVERIFY2(!trap.WasOpened(), "the FIFO was opened");
    }

    // A name whose bytes are not UTF-8 is found under its own bytes.
    void nameThatIsNotUtf8()
    {
        // The byte E9 followed by a dot is not valid UTF-8, so an ordinary conversion to QString
        // would lose it and no longer name this file.
        const QByteArray name = QFile::encodeName(m_dir.path()) + "/caf\xE9.jpg";
        // The guard removes the file by its raw bytes, also when a check below fails and returns
        // early.
        const auto cleanup = qScopeGuard([&] { RawFileNames::Remove(name); });
        QVERIFY(RawFileNames::Write(name, QByteArray(1536, 'x')));
        // The decoded path must lead back to the same bytes, or the size query would report -1.
        const QString path = LosslessUtf8::Decode(name);
        QCOMPARE(GetFileSize(path), qint64(1536));
        QVERIFY(GetFileDate(path).isValid());
    }
};

// The icon tests make pixmaps, which need a GUI application.
QTEST_MAIN(tst_FileManager)
#include "tst_FileManager.moc"
