/*
 * Runs the main window against a per-test fixture that supplies the context, the prompts and the
 * settings path, and checks what the window shows, saves and asks. A test that needs a window
 * declares the fixture first and the window after it, so the window is destroyed while the paths
 * and prompts it was given still exist. Whatever must be known at start, such as an ini file or
 * another files folder, is put in place before the window is constructed. Slots ending in _data
 * supply the rows that the slot of the same name fetches.
 */
#include "AppFixture.h"
#include "JpegTestFiles.h"
#include "MainWindowParts.h"
#include "ProgramWindow.h"
#include "TestFiles.h"
#include "controls/PreviewPanel.h"
#include "core/PictureList.h"
#include "core/ProgramState.h"
#include "core/RotationScheduler.h"
#include "imaging/BmpWriter.h"
#include "ui/ErrorHandler.h"
#include "ui/MainWindow.h"
#include "ui/PictureListView.h"
#include "ui/TrayIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>

// The main window as a window: its frame, size limits, the restore request and the close flow.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The program's state is made before its windows and outlives them: a window over it edits it and shows it,
    // and what the window changed stays in the state when the window is gone.
    void windowOverTheProgramState()
    {
        AppFixture app;
        const AppContext context = app.recordingContext();
        const std::unique_ptr<ProgramState> state = context.makeState();
        const QString first = app.path(QStringLiteral("first.bmp"));
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // The picture must really exist on disk, because the install step at the end of this test
        // takes it by path.
        QVERIFY(writeTestFile(first, BmpWriter::Encode32(picture)));
        {
            // The inner block ends the window's life before the state is read again, so the later
            // checks cannot be answered by the window.
            MainWindow form(*state, app.prompts);
            // Compares addresses: the view must work on the state's own list, as edits to a copy
            // would be lost with the window.
            QCOMPARE(parts(form).pictureList->model(), &state->pictures());
            // Emitting the view's signal stands in for a real drag and drop, and runs whatever the
            // window connected to it.
            Q_EMIT parts(form).pictureList->filesDropped({first});
            state->rotation().setPeriodMs(90000);
            QCOMPARE(parts(form).countdownBar->Duration(), 90000);
        }
        QCOMPARE(state->pictures().paths(), QStringList{first});
        QCOMPARE(state->rotation().periodMs(), 90000);
        // A second window over the same state must attach to the same list, which shows that the
        // first one did not take it away.
        MainWindow again(*state, app.prompts);
        QCOMPARE(parts(again).pictureList->model(), &state->pictures());
        // The state's wallpaper service writes the file the context names and hands it to the context's installer.
        QVERIFY(state->wallpaper().install(first));
        QCOMPARE(app.installer.installed(), QStringList{context.programFileName(QStringLiteral(".bmp"))});
    }

    void noTrayWatchWithoutTray()
    {
        // Offscreen, as on Wayland without a StatusNotifierItem host, there is no tray: the icon is not shown, so
        // Qt does not try its X11 tray watch, which cannot connect here and warns.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("systemTrayWindowChanged")));
        // The warning pattern is registered before the window exists, so a warning given during
        // construction fails the test too.
        AppFixture app;
        ProgramWindow form(app.context());
        QVERIFY(!form.trayIcon()->isVisible());
    }

    void instanceClassName_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/opt/tools/Wall"
                               << "Wall!";
        QTest::newRow("with extension") << "/opt/tools/Wall.bin"
                                        << "Wall!";
        // The dot here belongs to a folder. Cutting the path at its last dot before taking the
        // file name would leave "/opt/v1" and give "v1!" instead of "quorvelle!".
        QTest::newRow("dotted folder") << "/opt/v1.0/quorvelle"
                                       << "quorvelle!";
    }
    void instanceClassName()
    {
        QFETCH(QString, exe);
        QFETCH(QString, expected);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(::instanceClassName(exe), expected);
    }

    void frame()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        QCOMPARE(form.windowTitle(), QStringLiteral("Quorvelle"));
        QCOMPARE(form.settingsFileName(), app.iniPath());
        QCOMPARE(form.mainSectionName(), QStringLiteral("Wall"));
        QCOMPARE(parts(form).toolBar->height(), 29);
        QCOMPARE(parts(form).fileStatusBar->height(), 19);
        QCOMPARE(parts(form).statusPanels.size(), 5);
        for (const QLabel* panel : parts(form).statusPanels)
            QCOMPARE(panel->width(), 50);
        QCOMPARE(parts(form).splitter->handleWidth(), 3);
        QCOMPARE(parts(form).pictureList->parentWidget(), parts(form).listPane);
        QCOMPARE(form.minimumSize(), QSize(230, 120));
        QCOMPARE(form.maximumSize(), QGuiApplication::primaryScreen()->size());
    }

    void listPaneWidth()
    {
        AppFixture app;
        // Separ is the list pane's width: the 120 written here comes back from panelWidth() before
        // the window is shown.
        app.writeIni("[Wall]\nWidth=400\nHeight=300\nSepar=120\n");
        ProgramWindow form(app.context());
        QCOMPARE(form.panelWidth(), 120);
        form.show();
        // The pane's real width is compared after exposure, when the splitter has been laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(parts(form).listPane->width(), 120);
        // The preview takes the change of the window's width; the list pane keeps its own.
        form.resize(500, 300);
        QTRY_COMPARE(parts(form).listPane->width(), 120);
        // QSplitter does not emit splitterMoved for setSizes(), so the signal a user's drag would
        // give is sent by hand with position 150 and handle index 1.
        parts(form).splitter->setSizes({150, 200});
        Q_EMIT parts(form).splitter->splitterMoved(150, 1);
        QCOMPARE(form.panelWidth(), 150);
    }

    void filesFolder()
    {
        AppFixture app;
        QTemporaryDir config;
        AppContext context = app.context();
        // Changing this one field moves both the settings file and the wallpaper file. The final
        // check makes sure that saving leaves nothing at the fixture's usual ini path.
        context.filesFolder = config.path();
        ProgramWindow form(context);
        QCOMPARE(form.settingsFileName(), config.filePath(QStringLiteral("Wall.ini")));
        QCOMPARE(form.wallpaperFileName(), config.filePath(QStringLiteral("Wall.bmp")));
        form.saveSettings();
        QVERIFY(QFile::exists(config.filePath(QStringLiteral("Wall.ini"))));
        QVERIFY(!QFile::exists(app.iniPath()));
    }

    void sizeLimits_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QTest::newRow("too small") << QSize(100, 50) << QSize(230, 120);
        // Built from the actual screen, so the row holds for any test platform: both sides are 500
        // over and must come back to the screen's own size.
        QTest::newRow("too large") << screen + QSize(500, 500) << screen;
        QTest::newRow("in between") << QSize(400, 300) << QSize(400, 300);
    }
    void sizeLimits()
    {
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        AppFixture app;
        ProgramWindow form(app.context());
        form.show();
        form.resize(requested);
        QCOMPARE(form.size(), expected);
        // Compared without waiting, so the recorded placement must already be up to date when
        // resize() returns, and must hold the limited size, not the requested one: 100x50 is
        // recorded as 230x120.
        QCOMPARE(QSize(form.placement().width, form.placement().height), expected);
    }

    void placementFollowsTheWindow()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setGeometry(40, 50, 400, 300);
        // Geometry and state changes may arrive through the event loop, so the first check after
        // each one retries.
        QTRY_COMPARE(form.placement().width, 400);
        QCOMPARE(form.placement().height, 300);
        form.showMaximized();
        QTRY_COMPARE(form.placement().state, WindowShowState::Maximized);
        // Maximized bounds are not recorded: the last normal ones stay.
        QCOMPARE(form.placement().width, 400);
        QCOMPARE(form.placement().height, 300);
        form.showMinimized();
        QTRY_COMPARE(form.placement().state, WindowShowState::Minimized);
        form.showNormal();
        QTRY_COMPARE(form.placement().state, WindowShowState::Normal);
    }

    void restoreRequest()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        // Three starting points follow: never shown, minimized, and already in front, where the
        // request must change nothing.
        QVERIFY(!form.isVisible());
        form.bringToFront();
        QVERIFY(form.isVisible());
        QVERIFY(!form.isMinimized());
        form.showMinimized();
        QVERIFY(form.isMinimized());
        form.bringToFront();
        QVERIFY(form.isVisible());
        QVERIFY(!form.isMinimized());
        form.bringToFront();
        QVERIFY(form.isVisible());
    }

    void closeFlow_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("visibleAfter");
        QTest::newRow("Oui ends") << int(UserPrompts::Answer::Yes) << false;
        QTest::newRow("Non hides") << int(UserPrompts::Answer::No) << false;
        QTest::newRow("Annuler keeps the window") << int(UserPrompts::Answer::Cancel) << true;
    }
    void closeFlow()
    {
        QFETCH(int, answer);
        QFETCH(bool, visibleAfter);
        AppFixture app;
        app.prompts.answer = UserPrompts::Answer(answer);
        ProgramWindow form(app.context());
        QSignalSpy quitConfirmed(&form, &MainWindow::quitConfirmed);
        form.show();
        // Makes sure there is no settings file yet, so its presence later proves that closing
        // wrote it.
        QVERIFY(!QFile::exists(app.iniPath()));
        const bool closed = form.close();
        // The settings are written before the question, whatever the answer.
        QVERIFY(QFile::exists(app.iniPath()));
        QCOMPARE(app.prompts.questions, QStringList{QStringLiteral("Quitter le programme Quorvelle?")});
        QCOMPARE(app.prompts.captions, QStringList{QStringLiteral("Confirmation")});
        // Non and Oui both leave the window hidden, so visibility alone cannot tell them apart.
        // Oui gives closed = true and one quitConfirmed; Non gives false and no signal, as the
        // close is refused and the window merely hidden; Annuler gives false, no signal and a
        // visible window.
        QCOMPARE(closed, UserPrompts::Answer(answer) == UserPrompts::Answer::Yes);
        QCOMPARE(quitConfirmed.count(), closed ? 1 : 0);
        QCOMPARE(form.isVisible(), visibleAfter);
    }

    void sessionEndSavesAndAsksNothing()
    {
        AppFixture app;
        // Sends error boxes to the recording prompts, so an empty errors list at the end proves
        // that none was raised.
        ErrorHandler::Install(&app.prompts);
        app.prompts.answer = UserPrompts::Answer::Yes;
        ProgramWindow form(app.context());
        form.show();
        // What changed since the start, as the tray changes it.
        form.rotation().setCurrentIndex(3);
        form.setRotationActive(true);
        form.saveAtSessionEnd();
        const QByteArray ini = app.readIni();
        // The line breaks on both sides make the match a whole line: a longer key ending in Index,
        // or a value such as 30, would not pass.
        QVERIFY2(ini.contains("\nIndex=3\n") && ini.contains("\nActif=1\n"), ini.constData());
        // A save that fails is not shown either: nobody is there to answer a box any more.
        QVERIFY(QFile::remove(app.iniPath()));
        QVERIFY(QDir().mkdir(app.iniPath()));
        form.saveAtSessionEnd();
        ErrorHandler::Install(nullptr);
        QVERIFY(app.prompts.questions.isEmpty());
        QVERIFY(app.prompts.errors.isEmpty());
        QVERIFY(form.isVisible());
    }

    void failedSaveAsksNothing()
    {
        AppFixture app;
        ErrorHandler::Install(&app.prompts);
        app.prompts.answer = UserPrompts::Answer::Yes;
        ProgramWindow form(app.context());
        form.show();
        // The settings file's place is taken by a folder, so the save cannot replace it.
        QVERIFY(QDir().mkdir(app.iniPath()));
        // Saving comes before the question, so a failed save refuses the close at once: one error
        // box, no question, and the window stays.
        QVERIFY(!form.close());
        ErrorHandler::Install(nullptr);
        QVERIFY(app.prompts.questions.isEmpty());
        QCOMPARE(app.prompts.errors, QStringList{QStringLiteral("Ne peut écrire dans %1.").arg(app.iniPath())});
        // A single caption, the program's name, shows that no "Confirmation" box came after the
        // error.
        QCOMPARE(app.prompts.captions, QStringList{QStringLiteral("Quorvelle")});
        QVERIFY(form.isVisible());
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("period added") << "Ne peut écrire dans /x"
                                      << "Ne peut écrire dans /x.";
        QTest::newRow("period kept") << "Fini."
                                     << "Fini.";
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorHandler::BoxText(message), shown);
    }
    // The window rests hidden in the tray: the preview frees its picture meanwhile, while the status bar still
    // describes it, and shows it again with the window.
    void previewRestsWithoutItsPicture()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        // Precondition for the rest: without this setting, a hidden preview would be free to keep
        // its picture.
        QVERIFY(parts(form).previewPanel->ReleaseWhileHidden());
        const QString bmp = app.path(QStringLiteral("first.bmp"));
        const QString jpeg = app.path(QStringLiteral("second.jpg"));
        QVERIFY(BmpWriter::SaveToFile(JpegTestFiles::SyntheticPhoto(320, 240), bmp));
        QVERIFY(writeTestFile(jpeg, JpegTestFiles::SyntheticJpeg(400, 300)));
        form.pictures().append(bmp);
        form.pictures().append(jpeg);

        // A rotation step.
        form.rotation().setCurrentIndex(0);
        // From index 0 the step goes to the second entry, the JPEG. The window has not been shown
        // yet, so the preview must take the file's name and description without holding its
        // pixels.
        form.rotation().showNextNow();
        QCOMPARE(parts(form).previewPanel->Filename(), jpeg);
        QVERIFY(parts(form).previewPanel->HeldPicture().isNull());
        QCOMPARE(parts(form).statusPanels[3]->text(), QStringLiteral("400x300x16M"));
        // A selection.
        form.selectRow(0);
        form.previewSelectedEntry();
        QCOMPARE(parts(form).previewPanel->Filename(), bmp);
        QVERIFY(parts(form).previewPanel->HeldPicture().isNull());
        QCOMPARE(parts(form).statusPanels[0]->text(), QStringLiteral("first.bmp"));
        // Both the size and the last part differ from the JPEG's 400x300x16M, so the panel must
        // have been filled again for the selected file.
        QCOMPARE(parts(form).statusPanels[3]->text(), QStringLiteral("320x240x4G"));

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // An independent panel of the same size gives the expected pixels. It is resized before it
        // gets the file, since what a panel holds depends on its pane.
        PreviewPanel reference;
        reference.resize(parts(form).previewPanel->size());
        reference.SetFilename(bmp);
        // The grab is converted first because QImage treats images of different formats as
        // unequal, even when they look the same.
        QCOMPARE(parts(form).previewPanel->grab().toImage().convertToFormat(QImage::Format_RGB32), reference.Render());
        // Shown, the preview holds what its pane shows of the picture, not the whole picture.
        const QImage held = parts(form).previewPanel->HeldPicture();
        QVERIFY(!held.isNull());
        QCOMPARE(held.size(), reference.HeldPicture().size());
        // The source is 320 wide, so a smaller width proves that a reduced picture is held.
        QCOMPARE_LT(held.width(), 320);

        form.hide();
        QVERIFY(parts(form).previewPanel->HeldPicture().isNull());
        QCOMPARE(parts(form).statusPanels[3]->text(), QStringLiteral("320x240x4G"));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
