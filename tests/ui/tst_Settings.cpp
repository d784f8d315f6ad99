/*
 * Checks how the main window loads its settings from an INI file beside the executable and how it
 * writes them back. A typical test puts raw text in place through the fixture, builds a
 * ProgramWindow, which loads it in its constructor, and compares the window's parts; saving tests
 * then read the file back or build a second window from it. The later tests cover what must not
 * happen: an old file lost to a failed write, a file that could not be read being overwritten, or
 * a FIFO being opened.
 */
#include "AppFixture.h"
#include "FifoTrap.h"
#include "FullDisk.h"
#include "JpegTestFiles.h"
#include "MainWindowParts.h"
#include "ProgramWindow.h"
#include "RawFileNames.h"
#include "controls/CountdownBar.h"
#include "controls/PreviewPanel.h"
#include "core/InactivityWatch.h"
#include "core/PictureList.h"
#include "core/RotationScheduler.h"
#include "platform/LosslessUtf8.h"
#include "platform/Paths.h"
#include "ui/ErrorHandler.h"
#include "ui/PictureListView.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

// Loading and saving the settings file beside the executable.
class tst_Settings : public QObject
{
    Q_OBJECT

private:
    // Numbers the entries from 1, as the file format does: a count of 2 gives the header, then
    // 1=/p/1.jpg and 2=/p/2.jpg.
    static QByteArray fileList(int count)
    {
        QByteArray text = "[FileList]\n";
        for (int i = 1; i <= count; ++i)
            text += QByteArray::number(i) + "=/p/" + QByteArray::number(i) + ".jpg\n";
        return text;
    }

private Q_SLOTS:
    // Without a settings file the window starts from built-in values and stays hidden.
    void defaultsWithoutAFile()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        QCOMPARE(form.placement().top, 200);
        QCOMPARE(form.placement().left, 200);
        QCOMPARE(form.placement().width, 300);
        QCOMPARE(form.placement().height, 200);
        QCOMPARE(form.placement().state, WindowShowState::Normal);
        QCOMPARE(form.geometry(), QRect(200, 200, 300, 200));
        QCOMPARE(form.panelWidth(), 150);
        QCOMPARE(parts(form).countdownBar->Duration(), 60000.0);
        QVERIFY(parts(form).countdownBar->DecCount());
        QCOMPARE(form.inactivityWatch().delaySeconds(), 60);
        QVERIFY(!form.inactivityWatch().isEnabled());
        QCOMPARE(form.pictures().count(), 0);
        // An empty list has no current row, while the rotation's own index below still starts at
        // 0.
        QCOMPARE(parts(form).pictureList->currentRow(), -1);
        QVERIFY(!form.rotation().isActive());
        QCOMPARE(form.rotation().currentIndex(), 0);
        QVERIFY(!form.isVisible());
        // Loading never writes: the file appears at the first close request only.
        QVERIFY(!QFile::exists(app.iniPath()));
    }

    // Each row holds lines for the [Wall] section and the state expected after loading. Keys that
    // are left out must keep their defaults, so each row lists all five results.
    void values_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("inactivity");
        // QRect takes left, top, width, height, while the file has Top before Left; the "bounds"
        // row uses different numbers to catch a swap.
        const QRect plain(200, 200, 300, 200);
        QTest::newRow("Top=abc gives the default") << QByteArray("Top=abc") << plain << 60000.0 << false << 60 << false;
        // Hexadecimal is accepted with either prefix, 0x here and $ in the next row: 1F4 is 500.
        QTest::newRow("Width=0x1F4") << QByteArray("Width=0x1F4") << QRect(200, 200, 500, 200) << 60000.0 << false << 60
                                     << false;
        QTest::newRow("Width=$1F4") << QByteArray("Width=$1F4") << QRect(200, 200, 500, 200) << 60000.0 << false << 60
                                    << false;
        QTest::newRow("bounds") << QByteArray("Top=10\nLeft=20\nWidth=400\nHeight=300") << QRect(20, 10, 400, 300)
                                << 60000.0 << false << 60 << false;
        // Sizes below the minimum of 230 by 120 are raised to it.
        QTest::newRow("too small a window")
            << QByteArray("Width=10\nHeight=10") << QRect(200, 200, 230, 120) << 60000.0 << false << 60 << false;
        // A number other than 0 or 1 still counts as on, while text that is not a number gives the
        // default.
        QTest::newRow("Actif=2 is on") << QByteArray("Actif=2") << plain << 60000.0 << true << 60 << false;
        QTest::newRow("Actif=yes is the default")
            << QByteArray("Actif=yes") << plain << 60000.0 << false << 60 << false;
        // The file holds seconds and the bar milliseconds. Zero is a valid value here and is not
        // replaced by the default of 60 s.
        QTest::newRow("Time=0") << QByteArray("Time=0") << plain << 0.0 << false << 60 << false;
        QTest::newRow("Time=5") << QByteArray("Time=5") << plain << 5000.0 << false << 60 << false;
        QTest::newRow("watch on") << QByteArray("InactiviteSec=15\nInactivity=1") << plain << 60000.0 << false << 15
                                  << true;
        QTest::newRow("names in other case") << QByteArray("tIMe=7\nACTIF=1") << plain << 7000.0 << true << 60 << false;
    }
    void values()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QRect, geometry);
        QFETCH(double, duration);
        QFETCH(bool, active);
        QFETCH(int, delay);
        QFETCH(bool, inactivity);
        AppFixture app;
        app.writeIni("[Wall]\n" + lines + "\n");
        ProgramWindow form(app.context());
        QCOMPARE(form.geometry(), geometry);
        QCOMPARE(parts(form).countdownBar->Duration(), duration);
        QCOMPARE(form.rotation().isActive(), active);
        QCOMPARE(form.inactivityWatch().delaySeconds(), delay);
        QCOMPARE(form.inactivityWatch().isEnabled(), inactivity);
    }

    // The fixture's executable is called Wall, so Time=9 in the section ahead of it must be
    // ignored.
    void sectionIsNamedAfterTheExecutable()
    {
        AppFixture app;
        app.writeIni("[Autre]\nTime=9\n[Wall]\nTime=3\n");
        ProgramWindow form(app.context());
        QCOMPARE(parts(form).countdownBar->Duration(), 3000.0);
    }

    // The scheduler keeps the stored index as it is, even out of range, while the list falls back
    // to its first row.
    void currentEntry_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("selected");
        QTest::newRow("Index 2 of five") << 2 << 2;
        QTest::newRow("Index equal to the count") << 5 << 0;
        QTest::newRow("Index larger") << 70 << 0;
        QTest::newRow("Index negative") << -1 << 0;
    }
    void currentEntry()
    {
        QFETCH(int, index);
        QFETCH(int, selected);
        AppFixture app;
        // Five entries make 0 to 4 the valid indexes, so 5 is the first one past the end.
        app.writeIni("[Wall]\nIndex=" + QByteArray::number(index) + "\n" + fileList(5));
        ProgramWindow form(app.context());
        QCOMPARE(form.rotation().currentIndex(), index);
        QCOMPARE(parts(form).pictureList->currentRow(), selected);
        QCOMPARE(parts(form).pictureList->selectedRows(), QList<int>{selected});
    }

    void listKeys()
    {
        AppFixture app;
        // The keys are out of order on purpose, and the last line has spaces around its key and
        // value, which are trimmed.
        app.writeIni("[FileList]\n2=/p/b.jpg\n1=/p/a.jpg\n3=\n5=/p/e.jpg\nabc=/p/x.jpg\n0=/p/zero.jpg\n"
                     "01=/p/lead.jpg\n-4=/p/neg.jpg\n257=/p/far.jpg\n 6 = /p/f.jpg \n");
        ProgramWindow form(app.context());
        // Numeric order; empty, non-numeric, zero and zero-padded keys are passed over; 257 is kept.
        const QStringList expected{"/p/a.jpg", "/p/b.jpg", "/p/e.jpg", "/p/f.jpg", "/p/far.jpg"};
        QCOMPARE(form.pictures().paths(), expected);
        // Saving numbers the entries anew without gaps, so 5, 6 and 257 become 3, 4 and 5, and a
        // second load gives the same list.
        form.saveSettings();
        ProgramWindow again(app.context());
        QCOMPARE(again.pictures().paths(), expected);
        QVERIFY(app.readIni().contains("[FileList]\n1=/p/a.jpg\n2=/p/b.jpg\n3=/p/e.jpg\n4=/p/f.jpg\n5=/p/far.jpg\n"));
    }

    // A list of 300 must come through load, save and load again without being cut short.
    void longListSurvivesARestart()
    {
        AppFixture app;
        app.writeIni(fileList(300));
        ProgramWindow form(app.context());
        QCOMPARE(form.pictures().count(), 300);
        form.saveSettings();
        const QByteArray text = app.readIni();
        QVERIFY(text.contains("\n300=/p/300.jpg\n"));
        ProgramWindow again(app.context());
        QCOMPARE(again.pictures().count(), 300);
        // Paths are counted from 0 and keys from 1, so path 299 is the entry with key 300.
        QCOMPARE(again.pictures().path(299), QStringLiteral("/p/300.jpg"));
    }

    // Compares the whole file, which fixes the order of the keys and sections and the line endings
    // as well as the values.
    void savedFileText()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        form.pictures().append({QStringLiteral("/images/Mer.jpg"), QStringLiteral("/images/Montagne.bmp")});
        form.setRotationActive(true);
        form.saveSettings();
        QCOMPARE(app.readIni(), QByteArray("[Wall]\nTop=200\nLeft=200\nWidth=300\nHeight=200\nWindowState=0\n"
                                           "Separ=150\nTime=60\nInactiviteSec=60\nInactivity=0\nIndex=0\nActif=1\n"
                                           "[FileList]\n1=/images/Mer.jpg\n2=/images/Montagne.bmp\n"));
    }

    // The period is held in milliseconds as a double, and the file takes whole seconds. Halves go
    // to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    void timeIsRoundedToSeconds_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("1.4 s") << 1400.0 << QByteArray("Time=1\n");
        QTest::newRow("1.6 s") << 1600.0 << QByteArray("Time=2\n");
        QTest::newRow("2.5 s, tie to even") << 2500.0 << QByteArray("Time=2\n");
        QTest::newRow("3.5 s, tie to even") << 3500.0 << QByteArray("Time=4\n");
        // The kind of value the options dialog hands back after "Ok", a tiny fraction off the
        // whole minute.
        QTest::newRow("a fraction over a minute") << 60000.0002 << QByteArray("Time=60\n");
    }
    void timeIsRoundedToSeconds()
    {
        QFETCH(double, duration);
        QFETCH(QByteArray, line);
        AppFixture app;
        ProgramWindow form(app.context());
        form.rotation().setPeriodMs(duration);
        form.saveSettings();
        QVERIFY2(app.readIni().contains(line), app.readIni().constData());
    }

    // Sections the program does not own keep their text and their order, but end up ahead of its
    // own two, which are written last.
    void foreignSectionsStayAhead()
    {
        AppFixture app;
        app.writeIni(
            "[Wall]\nTime=5\n; a note of the user\n[Mine]\nkey = value\n[FileList]\n1=/p/a.jpg\n[Other]\nx=1\n");
        ProgramWindow form(app.context());
        form.saveSettings();
        const QByteArray text = app.readIni();
        QVERIFY(text.startsWith("[Mine]\nkey = value\n[Other]\nx=1\n[Wall]\n"));
        QVERIFY(text.endsWith("[FileList]\n1=/p/a.jpg\n"));
        QVERIFY(text.contains("Time=5\n"));
    }

    // A maximized window must save the bounds it returns to and not those of the screen; otherwise
    // the normal size would be lost after one restart.
    void maximizedKeepsTheNormalBounds()
    {
        AppFixture app;
        app.writeIni("[Wall]\nTop=50\nLeft=60\nWidth=320\nHeight=240\nWindowState=2\n");
        ProgramWindow form(app.context());
        QCOMPARE(form.placement().state, WindowShowState::Maximized);
        QVERIFY(form.windowState().testFlag(Qt::WindowMaximized));
        form.saveSettings();
        QVERIFY(app.readIni().startsWith("[Wall]\nTop=50\nLeft=60\nWidth=320\nHeight=240\nWindowState=2\n"));
    }

    void refusedWriteKeepsTheOldFile()
    {
        AppFixture app;
        const QByteArray old = "[Wall]\nTime=5\n[FileList]\n1=/p/a.jpg\n";
        app.writeIni(old);
        ProgramWindow form(app.context());
        // Makes the new text far longer than the 64 bytes allowed below, so the write has to fail.
        for (int i = 0; i < 2000; ++i)
            form.pictures().append(QStringLiteral("/p/a-long-enough-name-%1.jpg").arg(i));
        // A file-size limit stands in for a full disk: root is not exempt from it.
        std::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with an error; by default the signal
        // would end the test program.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Only the soft limit is lowered. The hard one stays as it was, which is what allows the
        // soft one to be raised again.
        rlimit small = saved;
        small.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        // The result is kept and checked after the limit is restored, since a failing check would
        // return with the limit still in force for the rest of the run.
        const bool written = form.saveSettings(&error);
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(!written);
        QCOMPARE(error, QStringLiteral("Ne peut écrire dans %1").arg(app.iniPath()));
        QCOMPARE(app.readIni(), old);
        // Also shows that the failed save left no temporary file behind.
        QCOMPARE(QDir(app.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Wall.ini")});
    }

    // Closing the window on a full disk: the settings file stays as it was, the user is told, nothing is asked
    // and the program goes on.
    void closingOnAFullDiskKeepsTheSettings()
    {
        // Needs a small file system of its own; where that cannot be mounted, the test is skipped
        // and not failed.
        FullDisk disk;
        if (!disk.IsMounted())
            QSKIP(qPrintable(disk.SkipReason()));
        AppFixture app;
        ErrorHandler::Install(&app.prompts);
        // Runs on each way out, a failed check included. It is declared after app, so the handler
        // is uninstalled before the prompts it points to are destroyed.
        const auto uninstall = qScopeGuard([] { ErrorHandler::Install(nullptr); });
        // Should closing ask a question after all, it would be answered with Yes, and the check
        // for no questions would show it.
        app.prompts.answer = UserPrompts::Answer::Yes;
        const QByteArray old = "[Wall]\nTime=5\nActif=1\n[FileList]\n1=/p/a.jpg\n2=/p/b.jpg\n";
        QVERIFY(disk.Put(QStringLiteral("Wall.ini"), old));
        AppContext context = app.context();
        // The settings file is looked for beside the executable, so this path moves it to the
        // small disk.
        context.exePath = disk.FilePath(QStringLiteral("Wall"));
        ProgramWindow form(context);
        QCOMPARE(form.pictures().paths(), (QStringList{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")}));
        form.show();
        // Makes the state differ from the Actif=1 in the file, so the unchanged text below proves
        // that nothing was saved.
        form.setRotationActive(false);
        // Has to come after the old settings are written and loaded, as nothing more fits from
        // here on.
        QVERIFY(disk.Fill());

        // close() returns false when the window refuses to close.
        QVERIFY(!form.close());
        const QString ini = disk.FilePath(QStringLiteral("Wall.ini"));
        QVERIFY(app.prompts.questions.isEmpty());
        QCOMPARE(app.prompts.errors, QStringList{QStringLiteral("Ne peut \u00E9crire dans %1.").arg(ini)});
        QVERIFY(form.isVisible());
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }

    // A settings file that is there but cannot be read whole loads as empty and is never overwritten by the
    // little that was read.
    void unreadableSettingsAreKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("FIFO") << "fifo";
        QTest::addRow("larger than 64 MiB") << "oversized";
    }
    void unreadableSettingsAreKept()
    {
        QFETCH(QString, kind);
        AppFixture app;
        ErrorHandler::Install(&app.prompts);
        const auto uninstall = qScopeGuard([] { ErrorHandler::Install(nullptr); });
        app.prompts.answer = UserPrompts::Answer::Yes;
        std::unique_ptr<FifoTrap> trap;
        // One MiB above the limit named in the data row.
        const qint64 oversized = qint64(65) * 1024 * 1024;
        if (kind == QLatin1String("fifo")) {
            // Opening a FIFO for reading normally blocks until a writer appears, so loading has to
            // recognise it without opening it.
            trap = std::make_unique<FifoTrap>(app.iniPath());
            QVERIFY(trap->IsMade());
        } else {
            app.writeIni("[Wall]\nTime=5\n" + fileList(3));
            // Grows the file behind valid settings. Had the readable beginning been used, there
            // would be three pictures and a period of 5000 ms, which the checks below rule out.
            QVERIFY(QFile::resize(app.iniPath(), oversized));
        }
        ProgramWindow form(app.context());
        QCOMPARE(form.pictures().count(), 0);
        QCOMPARE(parts(form).countdownBar->Duration(), 60000.0);
        form.show();
        // Closing would normally save; here it must report the error and keep the window open.
        QVERIFY(!form.close());
        QCOMPARE(app.prompts.errors, QStringList{QStringLiteral("Ne peut \u00E9crire dans %1.").arg(app.iniPath())});
        if (trap) {
            QVERIFY2(!trap->WasOpened(), "the FIFO was opened");
            QVERIFY(QFileInfo(app.iniPath()).symLinkTarget().isEmpty());
            // Still not a regular file, so the save did not put a new file in its place.
            QVERIFY(!QFileInfo(app.iniPath()).isFile());
        } else {
            QCOMPARE(QFileInfo(app.iniPath()).size(), oversized);
            QVERIFY(app.readIni().startsWith("[Wall]\nTime=5\n[FileList]\n1=/p/1.jpg\n"));
        }
    }

    // FIFOs named like pictures are missing files for the list: the preview of the first entry at start does not
    // open them.
    void fifosInTheListAreNeverOpened()
    {
        AppFixture app;
        FifoTrap jpeg(app.path(QStringLiteral("x.jpg")));
        FifoTrap bmp(app.path(QStringLiteral("y.bmp")));
        QVERIFY(jpeg.IsMade() && bmp.IsMade());
        // Each FIFO in turn becomes the current entry, and with it the one the preview would load.
        for (int index = 0; index < 2; ++index) {
            app.writeIni("[Wall]\nIndex=" + QByteArray::number(index) + "\n[FileList]\n1=" +
                         QFile::encodeName(jpeg.Path()) + "\n2=" + QFile::encodeName(bmp.Path()) + "\n");
            ProgramWindow form(app.context());
            QCOMPARE(form.pictures().count(), 2);
            QVERIFY(!Paths::FileExists(form.pictures().path(index)));
            // The entries stay in the list, but the preview holds no picture for them.
            QVERIFY(parts(form).previewPanel->HeldPicture().isNull());
        }
        QVERIFY2(!jpeg.WasOpened(), "the JPEG-named FIFO was opened");
        QVERIFY2(!bmp.WasOpened(), "the BMP-named FIFO was opened");
    }

    // A picture saved under a Windows code page keeps the bytes of its name in the settings file, and opens.
    void entriesThatAreNotUtf8()
    {
        AppFixture app;
        const QByteArray folder = QFile::encodeName(app.dir.path());
        // A lone E9 byte is é in Windows-1252 but is not valid UTF-8, so an ordinary decode would
        // lose it.
        const QByteArray name = folder + "/caf\xE9.jpg";
        // The file is removed by its raw bytes, as it was written, and also when a check fails.
        const auto cleanup = qScopeGuard([&] { RawFileNames::Remove(name); });
        QVERIFY(RawFileNames::Write(name, JpegTestFiles::SyntheticJpeg(40, 30)));
        // The second entry is proper UTF-8, so both kinds of name have to survive in one list.
        const QByteArray list = "[FileList]\n1=" + name + "\n2=/p/d\xC3\xA9j\xC3\xA0.jpg\n";
        app.writeIni("[Wall]\nIndex=0\n" + list);

        ProgramWindow form(app.context());
        const QString entry = form.pictures().path(0);
        QCOMPARE(entry, LosslessUtf8::Decode(name));
        QVERIFY(Paths::FileExists(entry));
        // The width of the generated JPEG shows that the file was found by its decoded name and
        // really read.
        QCOMPARE(parts(form).previewPanel->ImageWidth(), 40);
        form.saveSettings();
        // Compares bytes, so a replacement character in either name would fail.
        QVERIFY2(app.readIni().endsWith(list), app.readIni().constData());
    }
};

QTEST_MAIN(tst_Settings)
#include "tst_Settings.moc"
