/*
 * Checks how Paths splits a path into folder, file name and base name, how it strips trailing
 * slashes, and what it counts as an existing file. Qt Test runs each slot that has a _data
 * companion once per row of that companion's table, and QFETCH picks up the row's values by column
 * name. The splitting and slash cases are plain text and touch no file. Only fileExists works on
 * disk, in a temporary folder that is removed when the test ends.
 */
#include "platform/Paths.h"

#include <QTemporaryDir>
#include <QTest>

class tst_Paths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << "/home/ana/Wall"
                               << "Wall"
                               << "/home/ana/"
                               << "Wall";
        QTest::newRow("extension") << "/tmp/photo.JPG"
                                   << "photo.JPG"
                                   << "/tmp/"
                                   << "photo";
        // The base name loses only what follows the last dot, so copy.bmp.jpg gives copy.bmp and
        // not copy.
        QTest::newRow("last extension only") << "/i/copy.bmp.jpg"
                                             << "copy.bmp.jpg"
                                             << "/i/"
                                             << "copy.bmp";
        // The last dot of the whole path lies in the folder here. Looking for it beyond the last
        // slash would cut the base name in the wrong place.
        QTest::newRow("dot in a folder") << "/my.pictures/photo"
                                         << "photo"
                                         << "/my.pictures/"
                                         << "photo";
        QTest::newRow("no folder") << "a.ini"
                                   << "a.ini"
                                   << ""
                                   << "a";
        QTest::newRow("name ending with a dot") << "/opt/Wall."
                                                << "Wall."
                                                << "/opt/"
                                                << "Wall";
        // A leading dot counts as the start of the extension, so nothing is left for the base
        // name.
        QTest::newRow("name starting with its only dot") << "/opt/.Wall"
                                                         << ".Wall"
                                                         << "/opt/"
                                                         << "";
        QTest::newRow("trailing slash") << "/tmp/dir/"
                                        << ""
                                        << "/tmp/dir/"
                                        << "";
    }
    void parts()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, base);
        // In each row the folder, which keeps its closing slash, followed by the name gives back
        // the path.
        QCOMPARE(Paths::ExtractFileName(path), name);
        QCOMPARE(Paths::ExtractFilePath(path), folder);
        QCOMPARE(Paths::BaseName(path), base);
    }

    void withoutTrailingSlash_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "/home/ana"
                              << "/home/ana";
        QTest::newRow("one") << "/home/ana/"
                             << "/home/ana";
        QTest::newRow("several") << "/home/ana///"
                                 << "/home/ana";
        QTest::newRow("the root stays") << "/"
                                        << "/";
        // Stripping stops at one slash, since an empty result would no longer name the root.
        QTest::newRow("the root, repeated") << "///"
                                            << "/";
        QTest::newRow("empty") << ""
                               << "";
    }
    void withoutTrailingSlash()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(Paths::WithoutTrailingSlash(path), expected);
    }

    void fileExists()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("a.jpg"));
        QVERIFY(!Paths::FileExists(file));
        QFile f(file);
        // Opening for writing creates the file, and an empty one is enough for the check below.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(Paths::FileExists(file));
        // The folder does exist, so this tells a test for files from a test for mere existence.
        QVERIFY(!Paths::FileExists(dir.path()));
        QVERIFY(!Paths::FileExists(QString()));
    }
};

QTEST_GUILESS_MAIN(tst_Paths)
#include "tst_Paths.moc"
