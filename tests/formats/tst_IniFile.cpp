/*
 * Checks IniFile, which reads and edits settings kept as INI text, by looking at both the values
 * it returns and the exact bytes it leaves on disk. A typical test writes raw bytes to a new file,
 * builds an IniFile on it, reads or edits values, calls UpdateFile and compares the file with the
 * expected text. Slots whose names end in _data fill a table, and the slot of the same name
 * without that ending runs once per row. The later tests make the save fail, through a bad path, a
 * size limit, a full disk or something that is not a regular file, and check that what was there
 * before is untouched. Helpers at the top supply the example settings, the expected error text and
 * folder listings for these comparisons.
 */
#include "BytesRead.h"
#include "FifoTrap.h"
#include "FullDisk.h"
#include "TestFiles.h"
#include "formats/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using Values = QList<QPair<QString, QString>>;

namespace {

// QVERIFY returns only from the function it stands in, so after a failed write the calling test
// carries on with the failure already recorded.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QVERIFY(writeTestFile(path, bytes));
}

// Gives back the raw bytes with no text conversion, so carriage returns, a byte order mark and
// bytes that are not UTF-8 show up in a comparison.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from one that is empty: a comparison
    // with an expected text then fails and shows why.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// The writes the main window makes when it saves its settings, with the values of the usual example.
void saveExample(IniFile& ini, const QStringList& files)
{
    const QString main = QStringLiteral("Wall");
    // Erasing first drops keys left by an earlier save and moves the section to the end of the
    // file, since a section written after its erasure is added as a new one. The order of the
    // writes below therefore becomes the order of the lines in the file.
    ini.EraseSection(main);
    ini.WriteInteger(main, QStringLiteral("Top"), 200);
    ini.WriteInteger(main, QStringLiteral("Left"), 200);
    ini.WriteInteger(main, QStringLiteral("Width"), 300);
    ini.WriteInteger(main, QStringLiteral("Height"), 200);
    ini.WriteInteger(main, QStringLiteral("WindowState"), 0);
    ini.WriteInteger(main, QStringLiteral("Separ"), 150);
    ini.WriteInteger(main, QStringLiteral("Time"), 60);
    ini.WriteInteger(main, QStringLiteral("InactiviteSec"), 60);
    ini.WriteBool(main, QStringLiteral("Inactivity"), false);
    ini.WriteInteger(main, QStringLiteral("Index"), 0);
    ini.WriteBool(main, QStringLiteral("Actif"), true);
    // Erased after the first section has been written, so the list ends up behind it. Without the
    // erasure a shorter list would leave the old higher numbers in place, for example 3= after a
    // save of two files.
    ini.EraseSection(QStringLiteral("FileList"));
    for (int i = 0; i < files.size(); ++i)
        ini.WriteString(QStringLiteral("FileList"), QString::number(i + 1), files[i]);
}

// The exact text saveExample gives with ExampleFiles when neither section holds anything else:
// booleans as 0 or 1, no blank line between sections, and files numbered from 1. A change to the
// keys or their order in saveExample must be made here too.
const QByteArray ExampleText = "[Wall]\n"
                               "Top=200\n"
                               "Left=200\n"
                               "Width=300\n"
                               "Height=200\n"
                               "WindowState=0\n"
                               "Separ=150\n"
                               "Time=60\n"
                               "InactiviteSec=60\n"
                               "Inactivity=0\n"
                               "Index=0\n"
                               "Actif=1\n"
                               "[FileList]\n"
                               "1=C:\\Images\\Mer.jpg\n"
                               "2=C:\\Images\\Montagne.bmp\n";

// The single backslashes of these paths must reach the file as they are: the INI text has no
// escape sequences, so C:\Images\Mer.jpg is stored character for character.
const QStringList ExampleFiles{QStringLiteral("C:\\Images\\Mer.jpg"), QStringLiteral("C:\\Images\\Montagne.bmp")};

// The whole message expected from a refused save, in French with the path as it was given to
// IniFile. Tests compare it exactly, so the accent and the spacing count.
QString writeError(const QString& path)
{
    return QStringLiteral("Ne peut \u00E9crire dans %1").arg(path);
}

// The message of a refused UpdateFile; empty when the save succeeds.
QString saveError(IniFile& ini)
{
    // Turns the result and the message into one string, so that a single comparison checks both. A
    // refusal that leaves the message empty gets a text of its own, as an empty string would pass
    // for success.
    QString error;
    if (ini.UpdateFile(&error))
        return QString();
    return error.isEmpty() ? QStringLiteral("refused without a message") : error;
}

// Hidden and System are both needed: the first shows names beginning with a dot, the second shows
// FIFOs, devices and broken links, which a plain listing leaves out. Comparing two listings thus
// reveals a temporary file left behind by a failed save.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

// One object serves the whole run, so the folder and the counter are shared by all tests and rows.
// Tests stay independent because fileWith gives each call a new name; those that list a folder's
// contents, or fill it, use a separate folder instead.
class tst_IniFile : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed, so files made by fileWith need
    // no cleanup of their own.
    QTemporaryDir m_dir;
    // Number of the last file made by fileWith; it only goes up, so a name is not used twice in a
    // run.
    int m_fileCount = 0;

    // A fresh settings file in the test folder holding the given bytes.
    QString fileWith(const QByteArray& bytes)
    {
        // The counter is raised before use: the first file is f1.ini, the next f2.ini. The fixed
        // names used elsewhere in this folder, absent.ini and Wall.ini, do not fit the pattern and
        // cannot clash with it.
        const QString path = m_dir.filePath(QStringLiteral("f%1.ini").arg(++m_fileCount));
        writeBytes(path, bytes);
        return path;
    }

private Q_SLOTS:
    // Qt Test calls this before the other tests and skips them all if it fails, so they can rely
    // on the folder being there.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Rows for decimal and hexadecimal integers in 32 bits. Decimal may carry a sign and must fit
    // the int range; hexadecimal starts with $ or 0x, takes one to eight digits and no sign.
    // Blanks are accepted in front but nowhere else. In the rows with ok false the last column is
    // a filler that is not compared.
    void parseInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("decimal") << "123" << true << 123;
        QTest::newRow("plus sign") << "+7" << true << 7;
        QTest::newRow("minus sign") << "-42" << true << -42;
        QTest::newRow("minus zero") << "-0" << true << 0;
        QTest::newRow("leading zeros") << "0000000000000123" << true << 123;
        QTest::newRow("leading blanks") << " \t 15" << true << 15;
        QTest::newRow("int max") << "2147483647" << true << INT_MAX;
        QTest::newRow("int min") << "-2147483648" << true << INT_MIN;
        QTest::newRow("0x hex") << "0x1F4" << true << 500;
        QTest::newRow("0X hex lower digits") << "0X1f4" << true << 500;
        QTest::newRow("dollar hex") << "$1F4" << true << 500;
        QTest::newRow("hex after blanks") << "  $10" << true << 16;
        QTest::newRow("0x0") << "0x0" << true << 0;
        QTest::newRow("eight hex digits") << "$00000001" << true << 1;
        // Hexadecimal is taken as a 32-bit pattern, not as a positive number: $FFFFFFFF would be
        // 4294967295 unsigned and becomes -1, and $80000000 becomes INT_MIN. A range check against
        // INT_MAX would wrongly refuse these rows.
        QTest::newRow("all ones is -1") << "$FFFFFFFF" << true << -1;
        QTest::newRow("0x all ones is -1") << "0xffffffff" << true << -1;
        QTest::newRow("top bit pattern") << "$80000000" << true << INT_MIN;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blanks only") << "   " << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("trailing junk") << "12abc" << false << 0;
        // A blank at the end is refused here although one in front is accepted. ReadInteger still
        // reads "Top=  \t12 \t" as 12, as the readInteger rows show.
        QTest::newRow("trailing blank") << "12 " << false << 0;
        QTest::newRow("fraction") << "1.5" << false << 0;
        QTest::newRow("exponent") << "1e3" << false << 0;
        // One step beyond each end of the range must be refused rather than wrapped round:
        // 2147483648 would otherwise turn into -2147483648.
        QTest::newRow("int max + 1") << "2147483648" << false << 0;
        QTest::newRow("int min - 1") << "-2147483649" << false << 0;
        QTest::newRow("huge") << "99999999999999999999999" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("plus only") << "+" << false << 0;
        QTest::newRow("blank after sign") << "- 5" << false << 0;
        QTest::newRow("dollar alone") << "$" << false << 0;
        QTest::newRow("0x alone") << "0x" << false << 0;
        QTest::newRow("0X alone") << "0X" << false << 0;
        // The limit is on the number of digits, not on the value: $000000001 is only 1 yet has
        // nine digits and fails, while $00000001 with eight passes. Decimal has no such limit, as
        // the row with leading zeros shows.
        QTest::newRow("nine hex digits") << "$000000001" << false << 0;
        QTest::newRow("nine hex digits after 0x") << "0x123456789" << false << 0;
        QTest::newRow("not a hex digit") << "$1G" << false << 0;
        QTest::newRow("blank inside hex") << "$ 1F" << false << 0;
        QTest::newRow("minus before dollar") << "-$10" << false << 0;
        QTest::newRow("minus before 0x") << "-0x10" << false << 0;
        QTest::newRow("plus before 0x") << "+0x10" << false << 0;
        QTest::newRow("x without zero") << "x10" << false << 0;
        // Unicode counts these as digits, and QChar::isDigit accepts them, so a parser built on it
        // would let them through. Only ASCII 0 to 9 may count.
        QTest::newRow("other script digits") << QStringLiteral("\u0663") << false << 0;
        QTest::newRow("full width digits") << QStringLiteral("\uFF11\uFF12") << false << 0;
    }
    void parseInteger()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        // A value that none of the rows expects, so a parser that returns true without setting its
        // result fails the comparison.
        int parsed = 12345;
        QCOMPARE(IniFile::ParseInteger(text, parsed), ok);
        // After a refusal the content of parsed is left unchecked, so callers get no promise about
        // it from this test.
        if (ok)
            QCOMPARE(parsed, value);
    }

    // Rows pair a stored line with a default. The default differs from the expected number
    // wherever the line holds a valid integer, so falling back by mistake shows up: Width=0x1F4
    // must give 1*256 + 15*16 + 4 = 500 and not the default 300.
    void readInteger_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("defaultValue");
        QTest::addColumn<int>("expected");
        QTest::newRow("Top=abc") << QByteArray("Top=abc") << "Top" << 200 << 200;
        QTest::newRow("Width=0x1F4") << QByteArray("Width=0x1F4") << "Width" << 300 << 500;
        QTest::newRow("Width=$1F4") << QByteArray("Width=$1F4") << "Width" << 300 << 500;
        QTest::newRow("blanks around") << QByteArray("Top=  \t12 \t") << "Top" << 200 << 12;
        QTest::newRow("negative") << QByteArray("Index=-3") << "Index" << 0 << -3;
        // A stored 0 is a real value and must not be taken for a missing one, which would give 60.
        QTest::newRow("zero") << QByteArray("Time=0") << "Time" << 60 << 0;
        QTest::newRow("empty value") << QByteArray("Top=") << "Top" << 200 << 200;
        QTest::newRow("overflow") << QByteArray("Top=2147483648") << "Top" << 200 << 200;
        QTest::newRow("int min") << QByteArray("Top=-2147483648") << "Top" << 200 << INT_MIN;
        QTest::newRow("all ones") << QByteArray("Top=$FFFFFFFF") << "Top" << 200 << -1;
        QTest::newRow("missing key") << QByteArray("Other=5") << "Top" << 200 << 200;
    }
    void readInteger()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, key);
        QFETCH(int, defaultValue);
        QFETCH(int, expected);
        // The table holds one line only; the section header and the final line end are added here.
        const IniFile ini(fileWith("[Wall]\n" + line + '\n'));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Wall"), key, defaultValue), expected);
    }

    // A boolean is read as an integer: 0 is false and other numbers are true, negative and
    // hexadecimal ones included. Text that is no integer gives the default, which is why "yes"
    // appears with both defaults: the answer follows the default, not the word.
    void readBool_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Actif=2") << QByteArray("2") << false << true;
        QTest::newRow("Actif=yes") << QByteArray("yes") << false << false;
        QTest::newRow("yes keeps a true default") << QByteArray("yes") << true << true;
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("0") << QByteArray("0") << true << false;
        QTest::newRow("negative") << QByteArray("-1") << false << true;
        QTest::newRow("hex zero") << QByteArray("$0") << true << false;
        QTest::newRow("hex nonzero") << QByteArray("0x10") << false << true;
        QTest::newRow("empty") << QByteArray("") << true << true;
        QTest::newRow("true is no integer") << QByteArray("true") << false << false;
    }
    void readBool()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        const IniFile ini(fileWith("[Wall]\nActif=" + value + '\n'));
        QCOMPARE(ini.ReadBool(QStringLiteral("Wall"), QStringLiteral("Actif"), defaultValue), expected);
    }

    // Rows for the two steps a value goes through on reading: blanks are trimmed at both ends,
    // then at most 1023 characters are kept. Blanks and equals signs inside the value stay,
    // because only the first = separates key from value.
    void readStringTrimAndCut_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("abc") << "abc";
        QTest::newRow("spaces around") << QByteArray("   a  b   ") << "a  b";
        QTest::newRow("tabs around") << QByteArray("\t x\t") << "x";
        QTest::newRow("empty") << QByteArray("") << "";
        QTest::newRow("blanks only") << QByteArray(" \t ") << "";
        QTest::newRow("equals in value") << QByteArray("a=b=c") << "a=b=c";
        QTest::newRow("1023 kept") << QByteArray(1023, 'x') << QString(1023, QLatin1Char('x'));
        QTest::newRow("1024 cut") << QByteArray(1024, 'x') << QString(1023, QLatin1Char('x'));
        QTest::newRow("5000 cut") << QByteArray(5000, 'x') << QString(1023, QLatin1Char('x'));
        // Shows the order of the two steps. The raw value has 3 + 1023 + 3 = 1029 characters;
        // cutting first would keep 3 blanks and 1020 x, and trimming would then leave 1020 instead
        // of 1023.
        QTest::newRow("trimmed before the cut")
            << QByteArray("   ") + QByteArray(1023, 'x') + QByteArray("   ") << QString(1023, QLatin1Char('x'));
        // Each é takes two bytes in UTF-8, so the 1100 characters are 2200 bytes. A limit counted
        // in bytes would stop after 511 whole characters.
        QTest::newRow("cut counts characters, not bytes")
            << QString(1100, QChar(0xE9)).toUtf8() << QString(1100, QChar(0xE9)).left(1023);
        // This character lies outside the basic plane and takes two QChar units. The expected text
        // is therefore 1023 characters but 2046 units long; cutting at 1023 units would keep only
        // 511 of them and half of the next pair.
        const QString face = QStringLiteral("\U0001F600");
        QTest::newRow("a pair of surrogates is one character") << face.repeated(1100).toUtf8() << face.repeated(1023);
    }
    void readStringTrimAndCut()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, expected);
        const IniFile ini(fileWith("[S]\nk=" + raw + "\n"));
        // The default must not come back for the empty and blank rows: the key is there, so its
        // value is empty text.
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("default")), expected);
        // The section listing is a second way to the same value and must trim and cut alike. A key
        // with an empty value is still listed.
        QCOMPARE(ini.ReadSectionValues(QStringLiteral("S")), (Values{{QStringLiteral("k"), expected}}));
    }

    void namesIgnoreCaseAndBlanks()
    {
        // The bytes C3 A9 are é in UTF-8, so the third section and its key test case folding
        // beyond ASCII. Blanks stand inside the brackets and around the key on purpose.
        const QString path =
            fileWith("[WaLL]\ntOp=5\n[ Spaced ]\n  Key\t = v\n[R\xC3\xA9glages]\n\xC3\xA9t\xC3\xA9=1\n");
        IniFile ini(path);
        QCOMPARE(ini.ReadInteger(QStringLiteral("wall"), QStringLiteral("TOP"), 0), 5);
        QCOMPARE(ini.ReadString(QStringLiteral("SPACED"), QStringLiteral("key"), QString()), QStringLiteral("v"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("R\u00C9GLAGES"), QStringLiteral("\u00C9T\u00C9"), 0), 1);
        // The key comes back in the file's own spelling, without the blanks around it, not in the
        // spelling used for a lookup.
        QCOMPARE(ini.ReadSectionValues(QStringLiteral("spaced")),
                 (Values{{QStringLiteral("Key"), QStringLiteral("v")}}));

        // A write under another case updates the existing line and keeps its spelling.
        ini.WriteInteger(QStringLiteral("WALL"), QStringLiteral("TOP"), 7);
        ini.UpdateFile();
        // Only the value after = has changed. The untouched lines keep their inner blanks and
        // their case, which a save that rebuilt lines from parsed names would lose.
        QCOMPARE(readBytes(path),
                 QByteArray("[WaLL]\ntOp=7\n[ Spaced ]\n  Key\t = v\n[R\xC3\xA9glages]\n\xC3\xA9t\xC3\xA9=1\n"));
    }

    void commentsAndOddLines()
    {
        // Each odd line has a matching check below. A header without its closing bracket does not
        // end the section, so k still belongs to S, while an indented header followed by text does
        // start section T.
        const IniFile ini(fileWith("orphan=1\n"
                                   "; comment\n"
                                   "[S]\n"
                                   ";hidden=1\n"
                                   "  ; spaced=2\n"
                                   "noequals\n"
                                   "\n"
                                   "   \t\n"
                                   "=novalue\n"
                                   "[not a header\n"
                                   "k=v\n"
                                   "  [T] text after the header\n"
                                   "x=1\n"));
        const QString s = QStringLiteral("S");
        QCOMPARE(ini.ReadString(s, QStringLiteral("hidden"), QStringLiteral("d")), QStringLiteral("d"));
        // Asking for the name with its semicolon must fail as well: the line is a comment, not a
        // key that happens to begin with one.
        QCOMPARE(ini.ReadString(s, QStringLiteral(";hidden"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.ReadString(s, QStringLiteral("; spaced"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.ReadString(s, QStringLiteral("noequals"), QStringLiteral("d")), QStringLiteral("d"));
        // The line "=novalue" has an empty name, and an empty name asked for must not match it.
        QCOMPARE(ini.ReadString(s, QString(), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.ReadString(s, QStringLiteral("orphan"), QStringLiteral("d")), QStringLiteral("d"));
        // Lines ahead of the first header belong to no section, and an empty section name does not
        // reach them.
        QCOMPARE(ini.ReadString(QString(), QStringLiteral("orphan"), QStringLiteral("d")), QStringLiteral("d"));
        // The listing skips the same lines as the lookups, so a caller that walks a section sees
        // only real keys.
        QCOMPARE(ini.ReadSectionValues(s), (Values{{QStringLiteral("k"), QStringLiteral("v")}}));
        QCOMPARE(ini.ReadSectionValues(QStringLiteral("T")), (Values{{QStringLiteral("x"), QStringLiteral("1")}}));
    }

    void missingGivesDefaults()
    {
        // Nothing creates this file. Building an IniFile on a missing path is allowed and acts
        // like an empty file.
        const QString path = m_dir.filePath(QStringLiteral("absent.ini"));
        const IniFile absent(path);
        QCOMPARE(absent.FileName(), path);
        QCOMPARE(absent.ReadString(QStringLiteral("Wall"), QStringLiteral("Top"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(absent.ReadInteger(QStringLiteral("Wall"), QStringLiteral("Top"), 200), 200);
        QCOMPARE(absent.ReadBool(QStringLiteral("Wall"), QStringLiteral("Actif"), true), true);
        QVERIFY(absent.ReadSectionValues(QStringLiteral("FileList")).isEmpty());
        // Reading alone must not create the file; that is left to UpdateFile.
        QVERIFY(!QFile::exists(path));

        // The file exists in this half: first the section is missing, then the key within a
        // section that is there.
        const IniFile ini(fileWith("[Wall]\nTop=1\nEmpty=\n"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Other"), QStringLiteral("Top"), 9), 9);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Wall"), QStringLiteral("Left"), 9), 9);
        QVERIFY(ini.ReadSectionValues(QStringLiteral("Other")).isEmpty());
        // A key that is there with nothing after "=" reads as empty text, not as the default.
        QCOMPARE(ini.ReadString(QStringLiteral("Wall"), QStringLiteral("Empty"), QStringLiteral("d")), QString());
    }

    void oversizedFileReadsAsEmpty()
    {
        // Far beyond any settings this program writes: read as no file rather than loaded into memory.
        const QString path = fileWith("[Wall]\nTop=5\n");
        // Growing the file adds zero bytes behind the text and leaves the start intact. Top=5 is
        // thus still there to be found, and getting the default 200 proves that the file was
        // passed over because of its size, 65 MiB or 68157440 bytes.
        QVERIFY(QFile::resize(path, qint64(65) * 1024 * 1024));
        const IniFile ini(path);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Wall"), QStringLiteral("Top"), 200), 200);
    }

    void duplicatesFirstWins()
    {
        // Duplicates at both levels: k twice within the first section, and a second section whose
        // name differs only in case.
        const QString path = fileWith("[S]\nk=first\nj=1\nK=second\n[s]\nk=third\nm=only in the second\n");
        IniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("first"));
        // Sections of the same name are not merged: a key held only by the second one counts as
        // missing.
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("m"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.ReadSectionValues(QStringLiteral("s")),
                 (Values{{QStringLiteral("k"), QStringLiteral("first")}, {QStringLiteral("j"), QStringLiteral("1")}}));

        // Writes go to the first section and the first occurrence only.
        ini.WriteString(QStringLiteral("s"), QStringLiteral("K"), QStringLiteral("new"));
        // As m is missing from the first section it is added at the end of that one, although the
        // second section has a key m, which stays as it was.
        ini.WriteString(QStringLiteral("s"), QStringLiteral("m"), QStringLiteral("added"));
        ini.UpdateFile();
        QCOMPARE(readBytes(path),
                 QByteArray("[S]\nk=new\nj=1\nK=second\nm=added\n[s]\nk=third\nm=only in the second\n"));
    }

    // Each row holds the same section with k=v and n=2, so one pair of reads fits all of them. A
    // save writes plain line feeds and ends the last line with one, whatever the file used before.
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("CRLF") << QByteArray("[S]\r\nk=v\r\nn=2\r\n") << QByteArray("[S]\nk=v\nn=2\n");
        QTest::newRow("CRLF without final line end")
            << QByteArray("[S]\r\nk=v\r\nn=2") << QByteArray("[S]\nk=v\nn=2\n");
        QTest::newRow("LF without final line end") << QByteArray("[S]\nk=v\nn=2") << QByteArray("[S]\nk=v\nn=2\n");
        QTest::newRow("mixed") << QByteArray("[S]\r\nk=v\nn=2\r\n") << QByteArray("[S]\nk=v\nn=2\n");
        // All carriage returns at the end of a line go, not just one. The last line ends in a
        // carriage return with no line feed after it and is treated the same way.
        QTest::newRow("doubled carriage return")
            << QByteArray("[S]\r\r\nk=v\r\r\nn=2\r") << QByteArray("[S]\nk=v\nn=2\n");
        // The mark stands right before the first header: it must not hide [S] from the reader, and
        // the save must put it back.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[S]\nk=v\nn=2\n")
                                         << QByteArray("\xEF\xBB\xBF[S]\nk=v\nn=2\n");
    }
    void lineEnds()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, saved);
        const QString path = fileWith(content);
        IniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("v"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("n"), 0), 2);
        // Called with no edit made, and the file is still rewritten: the CRLF rows could not match
        // otherwise.
        ini.UpdateFile();
        QCOMPARE(readBytes(path), saved);
    }

    void writeRules()
    {
        // The comment and the blank line at the end of [A] show where an added key goes, and the
        // second section [a] shows which copy a write picks.
        const QString path = fileWith("; settings\n[A]\nx=1\n; note\n\n[B]\ny=2\n[a]\nz=3\n");
        IniFile ini(path);
        ini.WriteString(QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("9"));   // replaced in place
        ini.WriteString(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("n")); // end of the first [A]
        ini.WriteString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("4"));   // not taken from [a]
        ini.WriteString(QStringLiteral("b"), QStringLiteral("y"), QString());             // empty value
        ini.WriteString(QStringLiteral("C"), QStringLiteral("k"), QStringLiteral("v"));   // new section at the end
        ini.WriteInteger(QStringLiteral("C"), QStringLiteral("neg"), -42);
        ini.WriteInteger(QStringLiteral("C"), QStringLiteral("min"), INT_MIN);
        ini.WriteBool(QStringLiteral("C"), QStringLiteral("t"), true);
        ini.WriteBool(QStringLiteral("C"), QStringLiteral("f"), false);
        // Blanks at the ends and the quotes are stored as given. Blanks are trimmed on reading
        // only, so the reads give p "q" while the saved line keeps both outer blanks.
        ini.WriteString(QStringLiteral("C"), QStringLiteral("pad"), QStringLiteral(" p \"q\" "));

        // Read before UpdateFile: edits are visible through the same object at once, without a
        // save.
        QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("x"), 0), 9);
        QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("z"), 0), 4);
        QCOMPARE(ini.ReadString(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("d")), QString());
        QCOMPARE(ini.ReadInteger(QStringLiteral("C"), QStringLiteral("neg"), 0), -42);
        QCOMPARE(ini.ReadString(QStringLiteral("C"), QStringLiteral("pad"), QString()), QStringLiteral("p \"q\""));

        ini.UpdateFile();
        // The added keys stand after the comment but ahead of the blank line that closes [A], so
        // the gap between sections survives. Section C follows the second [a] because new sections
        // go to the very end.
        const QByteArray expected = "; settings\n[A]\nx=9\n; note\nnew=n\nz=4\n\n[B]\ny=\n[a]\nz=3\n"
                                    "[C]\nk=v\nneg=-42\nmin=-2147483648\nt=1\nf=0\npad= p \"q\" \n";
        QCOMPARE(readBytes(path), expected);

        // A new object sees only what reached the disk, so these checks cover the full trip
        // through text, INT_MIN included.
        const IniFile reread(path);
        QCOMPARE(reread.ReadBool(QStringLiteral("C"), QStringLiteral("t"), false), true);
        QCOMPARE(reread.ReadBool(QStringLiteral("C"), QStringLiteral("f"), true), false);
        QCOMPARE(reread.ReadInteger(QStringLiteral("C"), QStringLiteral("min"), 0), INT_MIN);
    }

    void eraseSectionRemovesEveryCopy()
    {
        // The line before the first header belongs to no section and must outlive the erasure,
        // whereas the comment and the blank line inside the two copies of A go with them.
        const QString path = fileWith("top line\n[A]\nx=1\n; about A\n[B]\ny=2\n[a]\nz=3\n\n[C]\nw=4\n");
        IniFile ini(path);
        // The blanks and the lower case are deliberate: erasing matches names as loosely as
        // reading does.
        ini.EraseSection(QStringLiteral(" a "));
        // Erasing a section that is not there changes nothing and is no error. saveExample depends
        // on this at a first save, when neither of its sections exists.
        ini.EraseSection(QStringLiteral("Missing"));
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
        // The key z stood only in the second copy. Had just the first been erased, that copy would
        // now become the first match and its old value would show again.
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("C"), QStringLiteral("w"), 0), 4);
        ini.UpdateFile();
        QCOMPARE(readBytes(path), QByteArray("top line\n[B]\ny=2\n[C]\nw=4\n"));

        // Written again, the section comes back once, at the end.
        ini.WriteInteger(QStringLiteral("a"), QStringLiteral("x"), 5);
        // The same object is used for a second save after further edits. The header takes the
        // spelling of the new write, [a], because no trace of the old one remains.
        ini.UpdateFile();
        QCOMPARE(readBytes(path), QByteArray("top line\n[B]\ny=2\n[C]\nw=4\n[a]\nx=5\n"));
    }

    void savedFileText()
    {
        // There is no file at this path yet, so the save has to create it.
        const QString path = m_dir.filePath(QStringLiteral("Wall.ini"));
        IniFile ini(path);
        saveExample(ini, ExampleFiles);
        ini.UpdateFile();
        QCOMPARE(readBytes(path), ExampleText);

        const IniFile reread(path);
        QCOMPARE(reread.ReadInteger(QStringLiteral("Wall"), QStringLiteral("Separ"), 0), 150);
        QCOMPARE(reread.ReadBool(QStringLiteral("Wall"), QStringLiteral("Actif"), false), true);
        QCOMPARE(reread.ReadSectionValues(QStringLiteral("FileList")),
                 (Values{{QStringLiteral("1"), ExampleFiles[0]}, {QStringLiteral("2"), ExampleFiles[1]}}));
    }

    void foreignSectionsStayAhead()
    {
        // Sections and lines a user put into the file, with a comment, an odd line, blanks and bytes that are
        // not UTF-8; they must come back byte for byte.
        const QByteArray userHead = "; written by hand\n";
        // The blanks at the ends of lines and the empty last line are the parts a save that
        // rebuilt its lines would lose.
        const QByteArray mine = "[Mine]\n; my comment  \n  odd line without equals\nk = v \n\n";
        const QByteArray other = "[Other]\nq=\xC3\xA9\nbin=\xFF\xFE\x01\x7F\n";
        // Foreign sections stand between the program's own, and [wall] appears a second time at
        // the end. After the save Old=x, 3=/c.jpg and the second copy must be gone, while the
        // foreign sections keep their order and move together ahead of the two rewritten ones.
        const QString path = fileWith(userHead + "[Wall]\nTop=5\nOld=x\n" + mine +
                                      "[FileList]\n1=/a.jpg\n2=/b.jpg\n3=/c.jpg\n" + other + "[wall]\nTop=6\n");
        IniFile ini(path);
        saveExample(ini, ExampleFiles);
        ini.UpdateFile();
        QCOMPARE(readBytes(path), userHead + mine + other + ExampleText);

        // A second save of the same settings changes nothing.
        IniFile again(path);
        // Both sections are already last, so erasing and writing them again puts them back in the
        // same place. Repeated saves therefore neither reorder nor lengthen the file.
        saveExample(again, ExampleFiles);
        again.UpdateFile();
        QCOMPARE(readBytes(path), userHead + mine + other + ExampleText);
    }

    // Names and values that would change the structure of the file if they were written as they
    // are. Each must be refused whole, not cleaned up and written in part.
    void injectionRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString s = QStringLiteral("Wall");
        const QString k = QStringLiteral("Top");
        QTest::newRow("line feed in key") << s << "a\n[Evil]\nx"
                                          << "1";
        QTest::newRow("carriage return in key") << s << "a\r[Evil]\rx"
                                                << "1";
        // Written out, the line would be a=b=1 and would be read back as key a with value b=1.
        QTest::newRow("equals in key") << s << "a=b"
                                       << "1";
        // The line [Evil]=1 would be read as the header of a new section, since text after the
        // closing bracket is ignored. In the next row ;x=1 would likewise turn into a comment.
        QTest::newRow("key opening a header") << s << "[Evil]"
                                              << "1";
        QTest::newRow("key opening a comment") << s << ";x"
                                               << "1";
        // Nothing is left of this key once it is trimmed, and a line that begins with = is skipped
        // by the reader.
        QTest::newRow("blank key") << s << " \t "
                                   << "1";
        QTest::newRow("line feed in section") << "Wall]\n[Evil" << k << "1";
        QTest::newRow("carriage return in section") << "Evil\r" << k << "1";
        // The header would read [Evil]x] and end at its first bracket, so the keys below it would
        // land in section Evil.
        QTest::newRow("bracket in section") << "Evil]x" << k << "1";
        QTest::newRow("line feed in value") << s << k << "1\n[Evil]\nx=2";
        QTest::newRow("carriage return in value") << s << k << "1\r[Evil]\rx=2";
        // The key Left is not in the file yet, so this takes the path that adds a line, while the
        // rows before it with key Top would replace one.
        QTest::newRow("line feed in a new key's value") << s << "Left"
                                                        << "1\n[Evil]";
    }
    void injectionRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray original = "[Wall]\nTop=1\n";
        const QString path = fileWith(original);
        IniFile ini(path);
        ini.WriteString(section, key, value);
        // Checked before the save, as the refusal must hold in memory too: the old value of Top
        // stays and no section Evil appears.
        QCOMPARE(ini.ReadInteger(QStringLiteral("Wall"), QStringLiteral("Top"), 0), 1);
        QVERIFY(ini.ReadSectionValues(QStringLiteral("Evil")).isEmpty());
        ini.UpdateFile();
        // The refused write leaves no trace, not even an empty section or a bare key.
        QCOMPARE(readBytes(path), original);
    }

    void binaryJunkSurvives()
    {
        // Deterministic junk rich in the characters the reader cares about.
        QRandomGenerator random(2024);
        const char special[] = {'[', ']', '=', ';', '\n', '\r', ' ', '\t', '\0', '\xFF', '\xC3', 'k'};
        QByteArray junk;
        for (int i = 0; i < 200000; ++i) {
            const quint32 r = random.generate();
            // About one byte in three comes from the list, the others from bits 16 to 23 of the
            // random number. The list index uses bits from 8 up, away from the lowest bits. sizeof
            // gives the number of entries, 12, because the array holds single bytes and no
            // terminator.
            junk.append(r % 3 == 0 ? special[(r >> 8) % sizeof(special)] : char(r >> 16));
        }
        const QString path = fileWith(junk);
        IniFile ini(path);
        // The results are dropped on purpose: the lookups must get through the junk without
        // crashing and, as the comparison below shows, without altering it.
        for (const QString& name : {QStringLiteral("k"), QString(), QStringLiteral("\u00FF")}) {
            ini.ReadSectionValues(name);
            ini.ReadInteger(name, QStringLiteral("k"), 0);
        }
        ini.UpdateFile();
        // Unchanged, the file comes back with only its line ends normalised: carriage returns that end a line
        // are dropped and every line ends with a line feed.
        QList<QByteArray> lines = junk.split('\n');
        // Splitting text that ends in a line feed gives an empty last piece: "a\n" becomes "a" and
        // "". Kept, it would add a line to the expected text that the file does not have.
        if (lines.last().isEmpty())
            lines.removeLast();
        QByteArray normalised;
        for (QByteArray& line : lines) {
            // A loop rather than a single test, because the junk can hold several carriage returns
            // in a row before a line feed: "k\r\r" must become "k".
            while (line.endsWith('\r'))
                line.chop(1);
            normalised += line + '\n';
        }
        QCOMPARE(readBytes(path), normalised);

        // Saved again, it stays the same.
        IniFile(path).UpdateFile();
        QCOMPARE(readBytes(path), normalised);

        IniFile again(path);
        again.WriteString(QStringLiteral("Added"), QStringLiteral("k"), QStringLiteral("v"));
        again.UpdateFile();
        // The new section follows the last line directly, with no blank line, and the junk ahead
        // of it is unchanged by the edit.
        QCOMPARE(readBytes(path), normalised + "[Added]\nk=v\n");
    }

    void longFileList()
    {
        QByteArray content = "[Foreign]\na=1\n[Wall]\nTop=1\n[FileList]\n";
        // The list is the last section and its keys run from 1 to 10000, so position i in what is
        // read must hold key i + 1.
        for (int i = 1; i <= 10000; ++i)
            content += QByteArray::number(i) + "=/pictures/p" + QByteArray::number(i) + ".jpg\n";
        const QString path = fileWith(content);
        IniFile ini(path);
        const Values read = ini.ReadSectionValues(QStringLiteral("FileList"));
        QCOMPARE(read.size(), 10000);
        QCOMPARE(read.first(), (QPair<QString, QString>(QStringLiteral("1"), QStringLiteral("/pictures/p1.jpg"))));
        QCOMPARE(read.last(),
                 (QPair<QString, QString>(QStringLiteral("10000"), QStringLiteral("/pictures/p10000.jpg"))));
        QCOMPARE(ini.ReadString(QStringLiteral("FileList"), QStringLiteral("5000"), QString()),
                 QStringLiteral("/pictures/p5000.jpg"));

        QStringList files;
        // Counts down so that key and file number disagree: key 1 gets q10000.bmp and key 10000
        // gets q1.bmp. A list left over from before or sorted on the way would fail the comparison
        // below.
        for (int i = 10000; i >= 1; --i)
            files.append(QStringLiteral("/other/q%1.bmp").arg(i));
        saveExample(ini, files);
        ini.UpdateFile();

        const IniFile reread(path);
        const Values written = reread.ReadSectionValues(QStringLiteral("FileList"));
        QCOMPARE(written.size(), 10000);
        for (int i = 0; i < written.size(); ++i) {
            QCOMPARE(written[i].first, QString::number(i + 1));
            QCOMPARE(written[i].second, files[i]);
        }
        // [Foreign] stood ahead of the program's sections before the save and remains there, with
        // the rewritten section right after it.
        QVERIFY(readBytes(path).startsWith("[Foreign]\na=1\n[Wall]\nTop=200\n"));
    }

    // Three paths at which no file can be put even by root, so these rows do not depend on
    // permissions.
    void saveFailure_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("folder does not exist") << "missing";
        QTest::newRow("parent is a regular file") << "file";
        QTest::newRow("target is a folder") << "folder";
    }
    void saveFailure()
    {
        QFETCH(QString, setup);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path;
        if (setup == QLatin1String("missing")) {
            // Two levels are missing; the listing compared below shows that a save does not create
            // them.
            path = dir.filePath(QStringLiteral("nowhere/deeper/Wall.ini"));
        } else if (setup == QLatin1String("file")) {
            writeBytes(dir.filePath(QStringLiteral("plain")), "not a folder");
            path = dir.filePath(QStringLiteral("plain/Wall.ini"));
        } else {
            // The target name itself is taken by a folder, left empty so that anything written
            // into it would be noticed.
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Wall.ini")));
            path = dir.filePath(QStringLiteral("Wall.ini"));
        }
        // Taken once the setup is complete, so a later difference can only come from the save.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        IniFile ini(path);
        saveExample(ini, ExampleFiles);
        QString error;
        // saveExample has changed only the object so far; the failure is expected here, when the
        // text has to go to disk.
        QVERIFY2(!ini.UpdateFile(&error), "the save did not fail");
        QCOMPARE(error, QStringLiteral("Ne peut \u00E9crire dans %1").arg(path));

        // The failed save must leave nothing behind, neither a temporary file nor a folder made on
        // the way.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        if (setup == QLatin1String("file"))
            QCOMPARE(readBytes(dir.filePath(QStringLiteral("plain"))), QByteArray("not a folder"));
        if (setup == QLatin1String("folder"))
            QVERIFY(QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    void failedSaveKeepsTheOldFile()
    {
        // Permissions do not stop root, but a file size limit does: the new text cannot be written whole,
        // as when the disk is full.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Wall.ini"));
        const QByteArray original = "; keep me\n[Wall]\nTop=5\n";
        writeBytes(path, original);

        IniFile ini(path);
        ini.EraseSection(QStringLiteral("Wall"));
        // The value is far longer than the 4096 bytes allowed below. The limit of 1023 characters
        // applies to reading, so the long text does go to the file.
        ini.WriteString(QStringLiteral("Wall"), QStringLiteral("Big"), QString(200000, QLatin1Char('x')));

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        // Only the soft limit is lowered. The hard limit stays where it was, so the process may
        // raise the soft one again without special rights.
        limited.rlim_cur = 4096;
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write call fails with an error instead, and that is the case
        // UpdateFile has to handle.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString message;
        const bool written = ini.UpdateFile(&message);
        // Limit and handler apply to the whole process, so they are put back before any check: a
        // failing QVERIFY or QCOMPARE returns at once and would leave them in force for the
        // following tests and for the test log.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!written);
        QCOMPARE(message, QStringLiteral("Ne peut \u00E9crire dans %1").arg(path));
        QCOMPARE(readBytes(path), original);
        // Wall.ini alone may remain, with no half-written temporary file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("Wall.ini")});

        // Once the system allows it again, the same save goes through.
        QVERIFY(ini.UpdateFile());
        // The edits outlived the refused save and did not have to be made again. The comment at
        // the top is kept, while the old Top=5 is gone with the erased section.
        QVERIFY(readBytes(path).startsWith("; keep me\n[Wall]\nBig=xxx"));
    }

    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("entries");
        // Qt buffers up to 16 KiB before writing: a small save fails only when the buffer is flushed.
        QTest::addRow("save smaller than Qt's buffer") << 2;
        // Each list line has at least 37 bytes, as in "1=/pictures/a-long-enough-name-0.jpg" with
        // its line end, so 2000 of them pass 74000 bytes and overrun the buffer while the text is
        // still being written.
        QTest::addRow("save larger than Qt's buffer") << 2000;
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, entries);
        FullDisk disk;
        // Without the mounted disk the test is skipped with the reason, not failed, as the machine
        // may not allow the mount.
        if (!disk.IsMounted())
            QSKIP(qPrintable(disk.SkipReason()));
        const QByteArray original = "; keep me\n[Wall]\nTop=5\n[FileList]\n1=/p/a.jpg\n";
        // The old file has to be stored and read while there is still room; the disk is filled
        // just before the save.
        QVERIFY(disk.Put(QStringLiteral("Wall.ini"), original));
        const QString path = disk.FilePath(QStringLiteral("Wall.ini"));
        IniFile ini(path);
        QStringList files;
        for (int i = 0; i < entries; ++i)
            files.append(QStringLiteral("/pictures/a-long-enough-name-%1.jpg").arg(i));
        saveExample(ini, files);
        QVERIFY(disk.Fill());
        // Listed after the disk is filled, so whatever filling it leaves there counts as present
        // before the save.
        const QStringList before = folderEntries(disk.Path());

        // Compares with the full message, so an unexpected success, which gives an empty string,
        // fails here too.
        QCOMPARE(saveError(ini), writeError(path));
        QCOMPARE(readBytes(path), original);
        QCOMPARE(folderEntries(disk.Path()), before);
    }

    void oversizedFileIsNeverReplaced()
    {
        // It cannot be read whole, so a save would write the little that was read over everything else.
        const QString path = fileWith("[Wall]\nTop=5\n[FileList]\n1=/p/a.jpg\n");
        // 65 MiB, the size that oversizedFileReadsAsEmpty shows to be read as an empty file. The
        // object therefore knows nothing of the content, and the refusal has to come from the save
        // itself.
        const qint64 size = qint64(65) * 1024 * 1024;
        QVERIFY(QFile::resize(path, size));
        IniFile ini(path);
        saveExample(ini, ExampleFiles);
        QCOMPARE(saveError(ini), writeError(path));
        // Size and first bytes are compared rather than the whole content, which would mean
        // loading 65 MiB. The 13 bytes read are the 7 of "[Wall]\n" and the 6 of "Top=5\n".
        QCOMPARE(QFileInfo(path).size(), size);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(13), QByteArray("[Wall]\nTop=5\n"));
    }

    // Things that can stand at the settings path without being a regular file, some of them behind
    // a link: a check of the path alone, without following the link, would not tell what it leads
    // to.
    void nonRegularSettingsAreNotRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("FIFO") << "fifo";
        QTest::addRow("link to a FIFO") << "link to fifo";
        QTest::addRow("link to /dev/zero") << "link to /dev/zero";
        QTest::addRow("folder") << "folder";
    }
    void nonRegularSettingsAreNotRead()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Wall.ini"));
        // Stays empty for the kinds that need no FIFO, so the checks on the trap further down are
        // skipped for them.
        std::unique_ptr<FifoTrap> trap;
        if (kind == QLatin1String("fifo") || kind == QLatin1String("link to fifo")) {
            trap = std::make_unique<FifoTrap>(path, kind == QLatin1String("fifo") ? FifoTrap::Reach::Direct
                                                                                  : FifoTrap::Reach::ThroughLink);
        } else if (kind == QLatin1String("link to /dev/zero")) {
            // This device gives zero bytes without end, so reading it up to the end would never
            // finish.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Wall.ini")));
        }
        if (trap)
            QVERIFY(trap->IsMade());

        // The count is taken right before and right after the object is built, to keep other reads
        // out of the difference. It may be unavailable, in which case the last check is left out.
        const std::optional<qint64> before = BytesRead();
        const IniFile ini(path);
        const std::optional<qint64> after = BytesRead();
        // The object acts as it does for a missing file: defaults and empty lists, no error.
        QCOMPARE(ini.ReadInteger(QStringLiteral("Wall"), QStringLiteral("Top"), 200), 200);
        QVERIFY(ini.ReadSectionValues(QStringLiteral("FileList")).isEmpty());
        // Opening is already too much: opening a FIFO for reading normally waits until someone
        // opens it for writing, which would hang the program at start.
        if (trap)
            QVERIFY2(!trap->WasOpened(), "the FIFO was opened");
        // Nothing read at all: /dev/zero would otherwise give bytes up to the size limit.
        if (before && after)
            QVERIFY2(*after - *before < 4096, qPrintable(QStringLiteral("%1 bytes read").arg(*after - *before)));
    }

    void nonRegularSettingsAreNeverReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("FIFO") << "fifo";
        QTest::addRow("link to a FIFO") << "link to fifo";
        QTest::addRow("link to a device") << "link to device";
    }
    void nonRegularSettingsAreNeverReplaced()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Wall.ini"));
        std::unique_ptr<FifoTrap> trap;
        // The object whose identity must survive the save: the path itself for a plain FIFO,
        // otherwise what the link leads to.
        QString target = path;
        if (kind == QLatin1String("fifo") || kind == QLatin1String("link to fifo")) {
            trap = std::make_unique<FifoTrap>(path, kind == QLatin1String("fifo") ? FifoTrap::Reach::Direct
                                                                                  : FifoTrap::Reach::ThroughLink);
            target = trap->FifoPath();
        } else {
            // A device of the test's own (the same as /dev/zero) rather than the system's, which a faulty save
            // run as root would replace.
            target = dir.filePath(QStringLiteral("zero"));
            // Creating a device node takes special rights, so an ordinary user gets a skip here
            // instead of a failure.
            if (::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 5)) != 0)
                QSKIP("device nodes cannot be made here (root is needed)");
            QVERIFY(QFile::link(target, path));
        }
        if (trap)
            QVERIFY(trap->IsMade());
        // Identity before the save, to be compared afterwards. stat is given the target's own
        // path, so the result does not depend on the link still being in place.
        struct stat was
        {
        };
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &was), 0);

        IniFile ini(path);
        saveExample(ini, ExampleFiles);
        QCOMPARE(saveError(ini), writeError(path));
        struct stat now
        {
        };
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &now), 0);
        // A save that writes a new file and renames it over the old one would give another inode,
        // and the mode would change with it, as it holds the file type besides the permissions.
        QCOMPARE(now.st_ino, was.st_ino);
        QCOMPARE(now.st_mode, was.st_mode);
        // Renaming onto the path would replace the link and leave its target alone, which the
        // inode check cannot see. So the link has to be there still and lead to the same place.
        if (target != path)
            QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        if (trap)
            QVERIFY2(!trap->WasOpened(), "the FIFO was opened");
    }

    void bytesThatAreNotUtf8SurviveASave()
    {
        // Paths written under a Windows code page (é as E9), a stray byte, and proper UTF-8, in the list that the
        // program rewrites from what it read and in a section it leaves alone.
        const QByteArray list = "[FileList]\n1=/p/caf\xE9.jpg\n2=/p/\xFF\xFE x.bmp\n3=/p/d\xC3\xA9j\xC3\xA0.jpg\n";
        const QByteArray other = "[Other]\n\xE9t\xE9=\xE9\n";
        const QString path = fileWith(other + list);
        IniFile ini(path);
        const Values read = ini.ReadSectionValues(QStringLiteral("FileList"));
        QCOMPARE(read.size(), 3);
        // Valid UTF-8 must still turn into the real characters; keeping odd bytes may not spoil
        // the normal case.
        QCOMPARE(read[2].second, QStringLiteral("/p/d\u00E9j\u00E0.jpg"));
        // The list is the last section of the file, so erasing it and writing it again leaves the
        // order of the sections as it was, and the whole file can be compared with the original
        // text.
        ini.EraseSection(QStringLiteral("FileList"));
        for (const auto& [key, value] : read)
            ini.WriteString(QStringLiteral("FileList"), key, value);
        ini.UpdateFile();
        QCOMPARE(readBytes(path), other + list);

        // A value read back and written under another key keeps its bytes too.
        IniFile again(path);
        // The value passes through the caller as a QString and goes to another section. Its byte
        // E9 must therefore travel with the text and not depend on the line it was read from.
        again.WriteString(QStringLiteral("Copy"), QStringLiteral("k"),
                          again.ReadString(QStringLiteral("FileList"), QStringLiteral("1"), QString()));
        again.UpdateFile();
        QCOMPARE(readBytes(path), other + list + "[Copy]\nk=/p/caf\xE9.jpg\n");
    }

    void namesFoldAcrossForms()
    {
        // The Kelvin sign folds to "k": an ASCII name and a non-ASCII one can be the same name.
        const QString path = fileWith("[S]\n\xE2\x84\xAA=kelvin\nA=1\n[T]\nK=plain\n");
        IniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("kelvin"));
        QCOMPARE(ini.ReadString(QStringLiteral("t"), QStringLiteral("\u212A"), QString()), QStringLiteral("plain"));
        // A write under the other form replaces the line, which keeps its own spelling.
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new"));
        // An ordinary ASCII key in the same section, changed next to the special one, must keep
        // matching without regard to case as well.
        ini.WriteString(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("2"));
        QCOMPARE(ini.ReadSectionValues(QStringLiteral("S")), (Values{{QStringLiteral("\u212A"), QStringLiteral("new")},
                                                                     {QStringLiteral("A"), QStringLiteral("2")}}));
        ini.UpdateFile();
        QCOMPARE(readBytes(path), QByteArray("[S]\n\xE2\x84\xAA=new\nA=2\n[T]\nK=plain\n"));
    }

    void editedSectionsReadAsWritten()
    {
        // Writes to one of the file's own sections, read back before and after the save: duplicates, blank
        // lines at the end, a comment, a replaced key and added ones.
        const QString path = fileWith("[S]\nk=1\n; note\nj=2\nK=dup\n\n\n[T]\nx=1\n");
        IniFile ini(path);
        // The writes are made in another order than the file's, j, new, k, so the expected list
        // tells file order from write order.
        ini.WriteString(QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("22"));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("new"), QStringLiteral("n"));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("11"));
        const Values expected{{QStringLiteral("k"), QStringLiteral("11")},
                              {QStringLiteral("j"), QStringLiteral("22")},
                              {QStringLiteral("new"), QStringLiteral("n")}};
        // The list follows the file, and the later duplicate K=dup is left out. Afterwards k must
        // still read 11, not dup.
        QCOMPARE(ini.ReadSectionValues(QStringLiteral("s")), expected);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("11"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("T"), QStringLiteral("x"), 0), 1);
        ini.UpdateFile();
        // The added key stands after the duplicate and ahead of the two blank lines, so the gap
        // before [T] keeps its size. The duplicate itself is neither changed nor removed.
        QCOMPARE(readBytes(path), QByteArray("[S]\nk=11\n; note\nj=22\nK=dup\nnew=n\n\n\n[T]\nx=1\n"));
        // The same list from a new object shows that the edited state in memory and the saved text
        // mean the same.
        QCOMPARE(IniFile(path).ReadSectionValues(QStringLiteral("S")), expected);
    }
};

// Supplies a main function with a QCoreApplication, so the tests run without a display. The moc
// output is included below because the class with Q_OBJECT is declared in a source file rather
// than in a header.
QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
