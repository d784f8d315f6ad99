/*
 * Checks that a program can switch its own start with the desktop session on and off through a
 * .desktop file, and that the file's state is judged correctly. Most tests give AutostartEntry an
 * executable path and a temporary configuration folder, then compare the bytes on disk, the answer
 * of IsEnabled and the message reported through errorOf. Data rows cover escaping, foreign or
 * damaged entries and the splitting of Exec lines. The remaining tests put obstacles in the way: a
 * folder, a plain file, a full disk or a FIFO at the place where the entry belongs.
 */
#include "FifoTrap.h"
#include "FullDisk.h"
#include "TestFiles.h"
#include "core/AutostartEntry.h"
#include "formats/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The autostart entry that starts the program with the desktop session.
class tst_AutostartEntry : public QObject
{
    Q_OBJECT

private:
    // The message a call reports; empty when it reports none.
    static QString errorOf(const std::function<void(QString*)>& action)
    {
        // Stays empty unless the action writes to it, so comparing with an empty QString checks
        // that no error was reported.
        QString error;
        action(&error);
        return error;
    }

private Q_SLOTS:
    void writtenEntryReadsBack_data()
    {
        QTest::addColumn<QString>("exePath");
        QTest::addColumn<QString>("execLine");
        QTest::newRow("plain") << "/opt/quorvelle/Wall"
                               << "Exec=\"/opt/quorvelle/Wall\"";
        QTest::newRow("spaces") << "/home/ana/Mes programmes/Fond écran/Wall"
                                << "Exec=\"/home/ana/Mes programmes/Fond écran/Wall\"";
        // Two layers of escaping apply. Exec quoting puts a backslash before the quote, then the
        // string escape of the file format doubles that backslash, so a"b is stored as a, two
        // backslashes, a quote and b.
        QTest::newRow("double quote") << "/opt/a\"b/Wall"
                                      << "Exec=\"/opt/a\\\\\"b/Wall\"";
        QTest::newRow("single quote") << "/opt/l'atelier/Wall"
                                      << "Exec=\"/opt/l'atelier/Wall\"";
        QTest::newRow("dollar") << "/opt/$HOME/Wall"
                                << "Exec=\"/opt/\\\\$HOME/Wall\"";
        // A percent sign starts a field code in Exec, so a literal one is doubled: 100% becomes
        // 100%% and x%f becomes x%%f.
        QTest::newRow("percent") << "/opt/100%/x%f/Wall"
                                 << "Exec=\"/opt/100%%/x%%f/Wall\"";
        // One backslash becomes two by Exec quoting and four by the string escape.
        QTest::newRow("backslash") << "/opt/a\\b/Wall"
                                   << "Exec=\"/opt/a\\\\\\\\b/Wall\"";
        QTest::newRow("backtick") << "/opt/`id`/Wall"
                                  << "Exec=\"/opt/\\\\`id\\\\`/Wall\"";
        // Only the string escape applies to a newline or a tab, so the file holds a single
        // backslash before the letter.
        QTest::newRow("newline, as the string escape") << "/opt/a\nb/Wall"
                                                       << "Exec=\"/opt/a\\nb/Wall\"";
        QTest::newRow("tab") << "/opt/a\tb/Wall"
                             << "Exec=\"/opt/a\\tb/Wall\"";
        // These characters need no escape once the argument stands in double quotes.
        QTest::newRow("shell characters") << "/opt/a;b&c|d<e>f*?~#()/Wall"
                                          << "Exec=\"/opt/a;b&c|d<e>f*?~#()/Wall\"";
    }
    void writtenEntryReadsBack()
    {
        QFETCH(QString, exePath);
        QFETCH(QString, execLine);
        QTemporaryDir config;
        const AutostartEntry entry(exePath, config.path());
        QCOMPARE(entry.FilePath(), config.filePath(QStringLiteral("autostart/Wall.desktop")));
        QVERIFY(!entry.IsEnabled());
        entry.SetRunAtStartup(true);
        const QByteArray text = readTestFile(entry.FilePath());
        // Compares whole lines, so extra text before or after the expected Exec line fails too.
        QVERIFY2(text.split('\n').contains(execLine.toUtf8()), text.constData());
        QVERIFY(text.startsWith("[Desktop Entry]\nType=Application\nName=Wall\n"));
        QVERIFY(text.contains("\nX-GNOME-Autostart-enabled=true\n"));
        QVERIFY(entry.IsEnabled());
        // The desktop's own checker agrees that the file is valid.
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // The lookup comes after the test's own checks, so these still run on a machine without
        // the validator.
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (Debian package desktop-file-utils)");
        QProcess process;
        process.start(validator, {entry.FilePath()});
        QVERIFY(process.waitForFinished());
        const QByteArray report = process.readAllStandardOutput() + process.readAllStandardError();
        // Output counts as failure even with exit code 0, so mere warnings are caught as well.
        QVERIFY2(process.exitCode() == 0 && report.isEmpty(), report.constData());
    }

    void awkwardBaseName()
    {
        QTemporaryDir config;
        const AutostartEntry entry(QStringLiteral("/opt/ l'été\\x.bin"), config.path());
        // The name is the file name without its folder and .bin; the leading space, the accents
        // and the backslash stay.
        QCOMPARE(entry.Name(), QStringLiteral(" l'été\\x"));
        entry.SetRunAtStartup(true);
        QVERIFY(QFile::exists(config.filePath(QStringLiteral("autostart/ l'été\\x.desktop"))));
        // Blanks after the equals sign are not part of a value, so the leading space has to be
        // stored as \s to survive, and the backslash is doubled. The file name on disk carries
        // both characters unescaped.
        QVERIFY(readTestFile(entry.FilePath()).contains("\nName=\\sl'été\\\\x\n"));
        QVERIFY(entry.IsEnabled());
    }

    void enabledState_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("enabled");
        const QByteArray head = "[Desktop Entry]\nType=Application\nName=Wall\n";
        QTest::newRow("as written") << head + "Exec=\"/opt/My Apps/Wall\"\n" << true;
        // The \s decodes to a space, and without quotes that space splits the path into /opt/My
        // and Apps/Wall.
        QTest::newRow("unquoted path") << head + "Exec=/opt/My\\sApps/Wall\n" << false;
        QTest::newRow("other letter case") << head + "Exec=\"/opt/my apps/wall\"\n" << false;
        // After both layers are undone the argument still has quote characters around the path, so
        // it names a different program.
        QTest::newRow("quoted twice") << head + "Exec=\"\\\\\"/opt/My Apps/Wall\\\\\"\"\n" << false;
        // The command must be the path alone; an extra argument or a field code makes it a
        // different entry.
        QTest::newRow("with an argument") << head + "Exec=\"/opt/My Apps/Wall\" --hidden\n" << false;
        QTest::newRow("with a field code") << head + "Exec=\"/opt/My Apps/Wall\" %U\n" << false;
        QTest::newRow("broken quoting") << head + "Exec=\"/opt/My Apps/Wall\n" << false;
        QTest::newRow("hidden") << head + "Exec=\"/opt/My Apps/Wall\"\nHidden=true\n" << false;
        QTest::newRow("disabled") << head + "Exec=\"/opt/My Apps/Wall\"\nX-GNOME-Autostart-enabled=false\n" << false;
        QTest::newRow("enabled explicitly") << head + "Exec=\"/opt/My Apps/Wall\"\nX-GNOME-Autostart-enabled=true\n"
                                            << true;
        QTest::newRow("another program") << head + "Exec=\"/opt/My Apps/Other\"\n" << false;
        // The Exec of the action group at the end must not replace the one read from the Desktop
        // Entry group.
        QTest::newRow("comments, spaces around =, CRLF")
            << QByteArray("# mine\r\n\r\n[Desktop Entry]\r\nName=Wall\r\nExec = \"/opt/My Apps/Wall\"\r\n[Desktop "
                          "Action x]\r\n"
                          "Exec=/bin/other\r\n")
            << true;
    }
    void enabledState()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, enabled);
        QTemporaryDir config;
        const AutostartEntry entry(QStringLiteral("/opt/My Apps/Wall"), config.path());
        QVERIFY(writeTestFile(entry.FilePath(), content));
        QCOMPARE(entry.IsEnabled(), enabled);
    }

    void unreadableEntry_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The length is given because the text contains a zero byte: 16 bytes for the header line,
        // 17 for the Exec line and 3 binary ones make 36. Without it the array would stop at 33
        // and hold a well-formed entry.
        QTest::newRow("binary bytes") << QByteArray("[Desktop Entry]\nExec=\"/opt/Wall\"\n\0\1\2", 36);
        // A lone E9 byte is é in Latin-1, but in UTF-8 it opens a three-byte sequence that the
        // following t breaks.
        QTest::newRow("not UTF-8") << QByteArray("[Desktop Entry]\nName=\xE9t\xE9\nExec=\"/opt/Wall\"\n");
        QTest::newRow("no Desktop Entry group") << QByteArray("[Other]\nExec=\"/opt/Wall\"\n");
        QTest::newRow("no group at all") << QByteArray("Exec=\"/opt/Wall\"\n");
        QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nType=Application\nName=Wall\n");
        QTest::newRow("a line that is not a key") << QByteArray("[Desktop Entry]\nExec=\"/opt/Wall\"\nhello\n");
        QTest::newRow("empty file") << QByteArray();
    }
    void unreadableEntry()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir config;
        const AutostartEntry entry(QStringLiteral("/opt/Wall"), config.path());
        QVERIFY(writeTestFile(entry.FilePath(), content));
        // Only the message is compared here; the returned state is ignored.
        QCOMPARE(errorOf([&](QString* error) { entry.IsEnabled(error); }),
                 QStringLiteral("Type de données incorrect pour 'Wall'"));
    }

    void folderInPlaceOfTheEntry()
    {
        QTemporaryDir config;
        const AutostartEntry entry(QStringLiteral("/opt/Wall.bin"), config.path());
        // mkpath turns the entry's own path into a directory, so there is something there that can
        // be neither read nor replaced as a file.
        QVERIFY(QDir().mkpath(entry.FilePath()));
        QCOMPARE(errorOf([&](QString* error) { entry.IsEnabled(error); }),
                 QStringLiteral("Type de données incorrect pour 'Wall'"));
        QCOMPARE(errorOf([&](QString* error) { entry.SetRunAtStartup(true, error); }),
                 QStringLiteral("Erreur à définition des données pour 'Wall'"));
        // Switching off leaves what is not a file alone and reports nothing.
        QCOMPARE(errorOf([&](QString* error) { entry.SetRunAtStartup(false, error); }), QString());
        QVERIFY(QFileInfo(entry.FilePath()).isDir());
    }

    void writeFailure()
    {
        // The configuration folder is a plain file: the autostart folder cannot be made, even by root.
        QTemporaryDir dir;
        QVERIFY(writeTestFile(dir.filePath(QStringLiteral("config")), "not a folder"));
        const AutostartEntry entry(QStringLiteral("/opt/Wall"), dir.filePath(QStringLiteral("config")));
        QCOMPARE(errorOf([&](QString* error) { entry.SetRunAtStartup(true, error); }),
                 QStringLiteral("Erreur à définition des données pour 'Wall'"));
        // The plain file in the way must be neither replaced nor removed by the failed attempt.
        QCOMPARE(readTestFile(dir.filePath(QStringLiteral("config"))), QByteArray("not a folder"));
    }

    void replaceAndRemove()
    {
        QTemporaryDir config;
        const AutostartEntry entry(QStringLiteral("/opt/Wall"), config.path());
        const QString other = config.filePath(QStringLiteral("autostart/Other.desktop"));
        QVERIFY(writeTestFile(other, "[Desktop Entry]\nExec=/opt/Other\n"));
        // Hidden=true would keep the entry off, so the old text has to be replaced as a whole, not
        // just its Exec line.
        QVERIFY(writeTestFile(entry.FilePath(), "[Desktop Entry]\nExec=\"/opt/OLD\"\nHidden=true\n"));
        entry.SetRunAtStartup(true);
        QCOMPARE(readTestFile(entry.FilePath()), entry.EntryText());
        // Hidden files are listed too, so a temporary file left behind by the write would show up.
        QCOMPARE(QDir(config.filePath(QStringLiteral("autostart"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Other.desktop", "Wall.desktop"}));
        entry.SetRunAtStartup(false);
        QVERIFY(!QFile::exists(entry.FilePath()));
        QVERIFY(!entry.IsEnabled());
        QVERIFY(QFile::exists(other));
        // Nothing to remove: no error.
        entry.SetRunAtStartup(false);
    }

    void configurationFolder()
    {
        // The variable belongs to the whole process, so its value is put back at the end. A null
        // array means it was not set, and then it stays unset.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "/tmp/elsewhere/config");
        QCOMPARE(AutostartEntry::DefaultConfigHome(), QStringLiteral("/tmp/elsewhere/config"));
        QCOMPARE(AutostartEntry(QStringLiteral("/opt/Wall")).FilePath(),
                 QStringLiteral("/tmp/elsewhere/config/autostart/Wall.desktop"));
        // A relative path is ignored, with the same result as an unset variable: .config in the
        // home folder.
        qputenv("XDG_CONFIG_HOME", "relative/config");
        QCOMPARE(AutostartEntry::DefaultConfigHome(), QDir::homePath() + QStringLiteral("/.config"));
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(AutostartEntry::DefaultConfigHome(), QDir::homePath() + QStringLiteral("/.config"));
        if (!saved.isNull())
            qputenv("XDG_CONFIG_HOME", saved);
    }

    void execSplitting_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("valid");
        QTest::newRow("two plain") << "prog arg" << QStringList{"prog", "arg"} << true;
        // The input is the value after the string escape is undone, so only the Exec layer
        // remains: one backslash before each of the quote, backtick, dollar and backslash.
        QTest::newRow("quoted escapes") << "\"a \\\" \\` \\$ \\\\ b\"" << QStringList{"a \" ` $ \\ b"} << true;
        QTest::newRow("percent") << "\"50%%\" x%%" << QStringList{"50%", "x%"} << true;
        // Field codes are refused, not expanded, so the whole line is invalid.
        QTest::newRow("field code") << "prog %f" << QStringList{} << false;
        QTest::newRow("unknown escape in quotes") << "\"a\\qb\"" << QStringList{} << false;
        QTest::newRow("text after the closing quote") << "\"a\"b" << QStringList{} << false;
        QTest::newRow("quote inside an unquoted argument") << "a\"b\"" << QStringList{} << false;
        // An empty line is valid and gives an empty list, which differs from the missing result of
        // a malformed line.
        QTest::newRow("empty") << "" << QStringList{} << true;
    }
    void execSplitting()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, arguments);
        QFETCH(bool, valid);
        const auto split = DesktopEntry::SplitExec(exec);
        // Validity is compared first, and the list only when there is one; the empty lists in the
        // invalid rows are placeholders.
        QCOMPARE(bool(split), valid);
        if (split)
            QCOMPARE(*split, arguments);
    }

    // Options → Ok on a full disk: the entry that was there stays as it was, and the user is told.
    void fullDiskKeepsTheEntry()
    {
        FullDisk disk;
        if (!disk.IsMounted())
            QSKIP(qPrintable(disk.SkipReason()));
        const AutostartEntry entry(QStringLiteral("/opt/quorvelle/Wall"), disk.Path());
        const QByteArray old = "[Desktop Entry]\nType=Application\nName=Wall\nExec=/opt/old/Wall\n";
        QVERIFY(QDir(disk.Path()).mkdir(QStringLiteral("autostart")));
        // The old entry has to be stored before Fill, while there is still room for it.
        QVERIFY(disk.Put(QStringLiteral("autostart/Wall.desktop"), old));
        QVERIFY(disk.Fill());
        QCOMPARE(errorOf([&](QString* error) { entry.SetRunAtStartup(true, error); }),
                 QStringLiteral("Erreur \u00E0 d\u00E9finition des donn\u00E9es pour 'Wall'"));
        QCOMPARE(readTestFile(entry.FilePath()), old);
        // A half-written file left beside the old entry would appear in this list.
        QCOMPARE(QDir(disk.FilePath(QStringLiteral("autostart"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Wall.desktop")});
    }

    // A FIFO in place of the entry is not an entry, and is never opened.
    void fifoInPlaceOfTheEntry()
    {
        QTemporaryDir config;
        QVERIFY(QDir(config.path()).mkdir(QStringLiteral("autostart")));
        const AutostartEntry entry(QStringLiteral("/opt/quorvelle/Wall"), config.path());
        // Opening a FIFO for reading normally blocks until a writer appears, so the entry's type
        // has to be checked before any open. The trap must exist before IsEnabled runs and is
        // asked afterwards whether it was opened.
        FifoTrap trap(entry.FilePath());
        QVERIFY(trap.IsMade());
        QCOMPARE(errorOf([&](QString* error) { entry.IsEnabled(error); }),
                 QStringLiteral("Type de donn\u00E9es incorrect pour 'Wall'"));
        QVERIFY2(!trap.WasOpened(), "the FIFO was opened");
    }
};

QTEST_MAIN(tst_AutostartEntry)
#include "tst_AutostartEntry.moc"
