/*
 * Builds version blocks and small executables in memory and checks what VersionInfo finds in them.
 * Most tests share the block from sampleBlock(); text() turns a lookup into a string that can be
 * compared, and write() puts generated bytes into a temporary folder, because FileVersionData and
 * FileIcon take a path. Slots ending in _data fill the table of the slot they are named after, and
 * Qt Test runs them first. The damage tests start from the same valid bytes and then cut or
 * overwrite them.
 */
#include "BinaryTestFiles.h"
#include "TestFiles.h"
#include "formats/VersionInfo.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace BinaryTestFiles;

// Reading version blocks and icons from PE and ELF files, and looking values up in a block.
class tst_VersionInfo : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so a file written for one test is still there for later
    // ones. The name missing.exe must therefore not be written by any test.
    QTemporaryDir m_dir;

    // ProductName differs between the two tables, so a lookup that lands in the wrong table is
    // noticed. The number pairs at the end repeat the table names, and rootAndTranslation()
    // expects them byte for byte.
    static QByteArray sampleBlock()
    {
        return VersionBlock({{QStringLiteral("040C04E4"),
                              {{QStringLiteral("CompanyName"), QStringLiteral("Société Exemple")},
                               {QStringLiteral("ProductName"), QStringLiteral("Quorvelle")},
                               {QStringLiteral("Comments"), QString(300, QLatin1Char('x'))}}},
                             {QStringLiteral("040904B0"), {{QStringLiteral("ProductName"), QStringLiteral("Other")}}}},
                            {{0x040C, 0x04E4}, {0x0409, 0x04B0}});
    }
    // Stops the whole run on failure: QVERIFY returns without a value, so it can't be used in a
    // function that returns a path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!writeTestFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    static QString text(const QByteArray& block, const QString& path)
    {
        const auto value = VersionInfo::QueryValue(block, path);
        return value ? VersionInfo::ValueText(*value) : QStringLiteral("<none>");
    }

private Q_SLOTS:
    void query_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("string") << "\\StringFileInfo\\040C04E4\\ProductName"
                                << "Quorvelle";
        QTest::newRow("accents kept") << "\\StringFileInfo\\040C04E4\\CompanyName"
                                      << "Société Exemple";
        QTest::newRow("any letter case") << "\\stringfileinfo\\040c04e4\\PRODUCTNAME"
                                         << "Quorvelle";
        QTest::newRow("second table") << "\\StringFileInfo\\040904B0\\ProductName"
                                      << "Other";
        QTest::newRow("missing key") << "\\StringFileInfo\\040C04E4\\LegalTrademarks"
                                     << "<none>";
        QTest::newRow("missing table") << "\\StringFileInfo\\04070000\\ProductName"
                                       << "<none>";
        // The block holds 300 characters under this key, so the row fails if the text comes back
        // whole or cut anywhere else.
        QTest::newRow("long value cut at 256")
            << "\\StringFileInfo\\040C04E4\\Comments" << QString(256, QLatin1Char('x'));
    }
    void query()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(text(sampleBlock(), path), expected);
    }

    void rootAndTranslation()
    {
        const QByteArray block = sampleBlock();
        const auto root = VersionInfo::QueryValue(block, QStringLiteral("\\"));
        QVERIFY(root);
        QCOMPARE(root->bytes, FixedFileInfo());
        const auto translation = VersionInfo::QueryValue(block, QStringLiteral("\\VarFileInfo\\Translation"));
        QVERIFY(translation);
        QVERIFY(!translation->text);
        // A binary value counts its length in bytes: two pairs of two 16-bit words make 8. The
        // text value further down counts characters.
        QCOMPARE(translation->length, 8);
        // Each word is stored low byte first, language before code page: 0x040C gives 0c 04 and
        // 0x04E4 gives e4 04.
        QCOMPARE(translation->bytes, QByteArray::fromHex("0c04e404"
                                                         "0904b004"));
        const auto name = VersionInfo::QueryValue(block, QStringLiteral("\\StringFileInfo\\040C04E4\\ProductName"));
        QVERIFY(name);
        QVERIFY(name->text);
        QCOMPARE(name->length, 10); // characters, terminating zero included
    }

    void rootWithoutFixedInformationIsNotReadable()
    {
        // The root has a value of 52 bytes, but all are zero: being present is not enough for the
        // fixed information to be accepted. The same lookup is then tried on a root with no value
        // and on no block at all.
        VersionNode root{QStringLiteral("VS_VERSION_INFO"), QByteArray(52, '\0'), {}, false, {}};
        QVERIFY(!VersionInfo::QueryValue(EncodeNode(root), QStringLiteral("\\")));
        root.binary.clear();
        QVERIFY(!VersionInfo::QueryValue(EncodeNode(root), QStringLiteral("\\")));
        QVERIFY(!VersionInfo::QueryValue(QByteArray(), QStringLiteral("\\")));
    }

    void damagedBlocksNeverReadOutside()
    {
        const QByteArray block = sampleBlock();
        // Every prefix, and every byte set to 0xFF or 0: lookups either fail or give text from inside the block.
        for (qsizetype n = 0; n <= block.size(); ++n) {
            const QByteArray cut = block.left(n);
            const QString value = text(cut, QStringLiteral("\\StringFileInfo\\040C04E4\\ProductName"));
            // A cut inside the value may leave its first letters, such as "Quor". An empty result
            // passes too, since a string starts with the empty string.
            QVERIFY(value == QStringLiteral("Quorvelle") || value == QStringLiteral("<none>") ||
                    QStringLiteral("Quorvelle").startsWith(value));
        }
        for (qsizetype i = 0; i < block.size(); ++i) {
            for (char b : {char(0xFF), char(0)}) {
                QByteArray damaged = block;
                damaged[i] = b;
                // The results are dropped, because a changed byte may alter the text itself. What
                // counts is that the calls return; text() also runs ValueText on values whose
                // lengths were damaged.
                text(damaged, QStringLiteral("\\StringFileInfo\\040C04E4\\ProductName"));
                VersionInfo::QueryValue(damaged, QStringLiteral("\\VarFileInfo\\Translation"));
            }
        }
    }

    void peVersionResource_data()
    {
        QTest::addColumn<bool>("pe32Plus");
        QTest::newRow("PE32+") << true;
        QTest::newRow("PE32") << false;
    }
    void peVersionResource()
    {
        QFETCH(bool, pe32Plus);
        const QByteArray block = sampleBlock();
        // Each entry is a resource type, a name and its bytes; 3 is an icon image and 16 a
        // version. The icon comes first, so the version must be found by its type and not by its
        // position.
        const QString path =
            write(QStringLiteral("app.exe"), Pe({{3, 1, DibIcon(32, Qt::red)}, {16, 1, block}}, pe32Plus));
        QCOMPARE(VersionInfo::FileVersionData(path), block);
    }

    void peWithoutVersionResource()
    {
        const QString path = write(QStringLiteral("plain.exe"), Pe({{3, 1, DibIcon(32, Qt::red)}}));
        QVERIFY(VersionInfo::FileVersionData(path).isEmpty());
        // A version resource with another name than 1 is not the file's version information.
        const QString other = write(QStringLiteral("other.exe"), Pe({{16, 2, sampleBlock()}}));
        QVERIFY(VersionInfo::FileVersionData(other).isEmpty());
    }

    void peIcon_data()
    {
        QTest::addColumn<QByteArray>("image32");
        QTest::newRow("bitmap icon") << DibIcon(32, QColor(0, 128, 255));
        QTest::newRow("PNG icon") << PngIcon(32, QColor(0, 128, 255));
    }
    void peIcon()
    {
        QFETCH(QByteArray, image32);
        // The first group wins; of its images, the one nearest to 32 x 32.
        const QString path =
            write(QStringLiteral("icons.exe"), Pe({{14, 7, GroupIcon({{16, 32, 1}, {32, 32, 2}, {48, 32, 3}})},
                                                   {14, 8, GroupIcon({{32, 32, 4}})},
                                                   {3, 1, DibIcon(16, Qt::red)},
                                                   {3, 2, image32},
                                                   {3, 3, DibIcon(48, Qt::green)},
                                                   {3, 4, DibIcon(32, Qt::yellow)}}));
        const QImage icon = VersionInfo::FileIcon(path);
        QCOMPARE(icon.size(), QSize(32, 32));
        // Group 8 also offers a 32 x 32 image, so the size alone would not show that the wrong
        // group was used. The colour does: that image is yellow.
        QCOMPARE(QColor(icon.pixel(5, 5)), QColor(0, 128, 255));
    }

    void elfSections_data()
    {
        QTest::addColumn<bool>("is64");
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("64-bit little-endian") << true << false;
        QTest::newRow("32-bit big-endian") << false << true;
        QTest::newRow("32-bit little-endian") << false << false;
    }
    void elfSections()
    {
        QFETCH(bool, is64);
        QFETCH(bool, bigEndian);
        const QByteArray block = sampleBlock();
        const QByteArray png = PngIcon(32, Qt::magenta);
        // The .text section comes first, so the other two must be found by name.
        const QString path = write(QStringLiteral("prog"), Elf({{".text", QByteArray(100, '\x90')},
                                                                {VersionInfo::VersionSection, block},
                                                                {VersionInfo::IconSection, png}},
                                                               is64, bigEndian));
        QCOMPARE(VersionInfo::FileVersionData(path), block);
        const QImage icon = VersionInfo::FileIcon(path);
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(QColor(icon.pixel(0, 0)), QColor(Qt::magenta));

        const QString bare = write(QStringLiteral("bare"), Elf({{".text", QByteArray(100, '\x90')}}, is64, bigEndian));
        QVERIFY(VersionInfo::FileVersionData(bare).isEmpty());
        QVERIFY(VersionInfo::FileIcon(bare).isNull());
    }

    void filesWithoutVersionInformation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing file") << QStringLiteral("missing.exe");
        QTest::newRow("text file") << QStringLiteral("notes.txt");
        QTest::newRow("empty file") << QStringLiteral("empty");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("MZ alone") << QStringLiteral("mz.exe");
    }
    void filesWithoutVersionInformation()
    {
        QFETCH(QString, path);
        // The files are made again for each row, whichever path the row reads. From the second row
        // on, mkdir finds the folder already there, and its result is not needed.
        write(QStringLiteral("notes.txt"), "Bonjour\n");
        write(QStringLiteral("empty"), QByteArray());
        write(QStringLiteral("mz.exe"), "MZ");
        QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
        QVERIFY(VersionInfo::FileVersionData(m_dir.filePath(path)).isEmpty());
        QVERIFY(VersionInfo::FileIcon(m_dir.filePath(path)).isNull());
    }

    void damagedFilesNeverCrash_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("block");
        const QByteArray block = sampleBlock();
        // The PE file also holds an icon group and its image, so that damage reaches the icon code
        // as well.
        QTest::newRow("PE") << Pe({{14, 1, GroupIcon({{32, 32, 2}})}, {3, 2, DibIcon(32, Qt::red)}, {16, 1, block}})
                            << block;
        QTest::newRow("ELF 64") << Elf({{VersionInfo::VersionSection, block}}) << block;
        QTest::newRow("ELF 32 big-endian") << Elf({{VersionInfo::VersionSection, block}}, false, true) << block;
    }
    void damagedFilesNeverCrash()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, block);
        const QString path = m_dir.filePath(QStringLiteral("damaged"));
        // Every prefix: either the whole block or nothing.
        for (qsizetype n = 0; n <= file.size(); n += (n < 200 ? 1 : 17)) {
            QVERIFY(writeTestFile(path, file.left(n)));
            const QByteArray read = VersionInfo::FileVersionData(path);
            QVERIFY2(read.isEmpty() || read == block, qPrintable(QString::number(n)));
            VersionInfo::FileIcon(path);
        }
        // Random damage anywhere: no crash, no read outside the file (the sanitizer build watches).
        QRandomGenerator random(20040115);
        // The fixed seed gives the same 120 files in each run, so a failure can be repeated.
        for (int round = 0; round < 120; ++round) {
            QByteArray damaged = file;
            for (int k = 0; k < 3; ++k)
                damaged[random.bounded(damaged.size())] = char(random.bounded(256));
            QVERIFY(writeTestFile(path, damaged));
            const QByteArray read = VersionInfo::FileVersionData(path);
            // The damage may have hit the block itself, so what was read is only looked up in, not
            // compared.
            text(read, QStringLiteral("\\StringFileInfo\\040C04E4\\ProductName"));
            VersionInfo::FileIcon(path);
        }
    }
};

QTEST_MAIN(tst_VersionInfo)
#include "tst_VersionInfo.moc"
