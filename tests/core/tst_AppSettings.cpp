/*
 * Checks how settings travel between an INI file and an AppSettings value, comparing fields after
 * a load and raw bytes after a save. The tests share one Wall.ini path in a temporary folder, and
 * init removes that file before each test or data row so that nothing carries over. Text goes in
 * through writeIni, passes through SettingsFile, and comes back through readIni or a second load.
 */
#include "TestFiles.h"
#include "core/AppSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The settings file read into and written from a plain set of values, without any window.
class tst_AppSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Wall.ini")); }
    // QVERIFY leaves the enclosing function with a plain return, so this helper has to stay void.
    void writeIni(const QByteArray& text) const { QVERIFY(writeTestFile(iniPath(), text)); }
    QByteArray readIni() const { return readTestFile(iniPath()); }

private Q_SLOTS:
    void init() { QFile::remove(iniPath()); }

    void everyKeyIsRead()
    {
        // The list entries 01, x and the empty 3 must be dropped. The others are ordered as
        // numbers, 1, 2, 10; ordered as text, 10 would come before 2.
        writeIni("[Wall]\nTop=11\nLeft=12\nWidth=413\nHeight=314\nWindowState=2\nSepar=99\nTime=3000000\n"
                 "InactiviteSec=45\nInactivity=1\nIndex=3\nActif=1\n"
                 "[FileList]\n2=/b.jpg\n10=/c.bmp\n1=/a.jpg\n01=/leading-zero.jpg\nx=/not-a-number.jpg\n3=\n");
        const AppSettings settings = SettingsFile::load(iniPath(), QStringLiteral("Wall"));
        QCOMPARE(settings.placement.top, 11);
        QCOMPARE(settings.placement.left, 12);
        QCOMPARE(settings.placement.width, 413);
        QCOMPARE(settings.placement.height, 314);
        QCOMPARE(settings.placement.state, WindowShowState::Maximized);
        QCOMPARE(settings.panelWidth, std::optional<int>(99));
        // Beyond 32 bits once in milliseconds, and still exact.
        QCOMPARE(settings.periodMs, 3000000000.0);
        QCOMPARE(settings.inactivityDelaySeconds, 45);
        QVERIFY(settings.inactivityWatch);
        QCOMPARE(settings.currentIndex, 3);
        QVERIFY(settings.rotationActive);
        QCOMPARE(settings.pictures, QStringList({"/a.jpg", "/b.jpg", "/c.bmp"}));
    }

    void missingOrUnreadableKeysKeepTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("ini");
        // Empty text tells the test body to write no file at all, rather than an empty one.
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("another section") << QByteArray("[Other]\nTop=1\nSepar=5\nTime=9\n");
        QTest::newRow("unreadable values")
            << QByteArray("[Wall]\nTop=x\nLeft=\nWidth=1.5\nHeight=--2\nSepar=wide\nTime=soon\nInactiviteSec=?\n"
                          "Index=first\nWindowState=7\n");
    }
    void missingOrUnreadableKeysKeepTheDefaults()
    {
        QFETCH(QByteArray, ini);
        if (!ini.isEmpty())
            writeIni(ini);
        // The numbers differ from each other and from zero, so a swapped or zeroed field shows.
        // panelWidth stays unset: neither Separ=5 in another section nor Separ=wide may give it a
        // value.
        AppSettings defaults;
        defaults.placement = {1, 2, 3, 4, WindowShowState::Normal};
        defaults.periodMs = 7000;
        defaults.inactivityDelaySeconds = 8;
        defaults.currentIndex = 9;
        defaults.pictures = QStringList{QStringLiteral("/never.jpg")};
        const AppSettings settings = SettingsFile::load(iniPath(), QStringLiteral("Wall"), defaults);
        QCOMPARE(settings.placement.top, 1);
        QCOMPARE(settings.placement.left, 2);
        QCOMPARE(settings.placement.width, 3);
        QCOMPARE(settings.placement.height, 4);
        // An unknown window state opens the window normally.
        QCOMPARE(settings.placement.state, WindowShowState::Normal);
        QVERIFY(!settings.panelWidth);
        QCOMPARE(settings.periodMs, 7000.0);
        QCOMPARE(settings.inactivityDelaySeconds, 8);
        QCOMPARE(settings.currentIndex, 9);
        // The list is the file's alone.
        QVERIFY(settings.pictures.isEmpty());
    }

    void savedBytesAndTheWayBack()
    {
        // Saving drops the old Wall and FileList groups whole, Stale and entry 7 included, keeps
        // the other groups in their order, and puts the new pair at the end.
        writeIni("[Before]\nkeep=1\n[Wall]\nStale=1\n[FileList]\n7=/old.jpg\n[After]\nkeep=2\n");
        AppSettings settings;
        settings.placement = {10, 20, 640, 480, WindowShowState::Minimized};
        settings.panelWidth = 150;
        // Seconds rounded to nearest, ties to even.
        settings.periodMs = 2500;
        settings.inactivityDelaySeconds = 30;
        settings.inactivityWatch = true;
        settings.currentIndex = 1;
        settings.rotationActive = false;
        settings.pictures = QStringList{QStringLiteral("/é.jpg"), QStringLiteral("/b.bmp")};
        SettingsFile::save(iniPath(), QStringLiteral("Wall"), settings);
        // The exact bytes pin the key order, the flags as 1 and 0, the pictures numbered from 1,
        // and é as the two UTF-8 bytes c3 a9.
        QCOMPARE(readIni(), QByteArray("[Before]\nkeep=1\n[After]\nkeep=2\n[Wall]\nTop=10\nLeft=20\nWidth=640\n"
                                       "Height=480\nWindowState=1\nSepar=150\nTime=2\nInactiviteSec=30\n"
                                       "Inactivity=1\nIndex=1\nActif=0\n[FileList]\n1=/\xc3\xa9.jpg\n2=/b.bmp\n"));
        const AppSettings back = SettingsFile::load(iniPath(), QStringLiteral("Wall"));
        QCOMPARE(back.placement.state, WindowShowState::Minimized);
        QCOMPARE(back.panelWidth, std::optional<int>(150));
        // 2500 ms is 2.5 s, a tie that goes to the even 2, so the half second is lost; rounding
        // halves up would give 3000 here.
        QCOMPARE(back.periodMs, 2000.0);
        QCOMPARE(back.pictures, settings.pictures);
    }
};

QTEST_MAIN(tst_AppSettings)
#include "tst_AppSettings.moc"
