#include "AppFixture.h"
#include "JpegTestFiles.h"
#include "MainWindowParts.h"
#include "ProgramWindow.h"
#include "RecordingWallpaperInstaller.h"
#include "TestFiles.h"
#include "app/Application.h"
#include "controls/CountdownBar.h"
#include "controls/PreviewPanel.h"
#include "core/PictureList.h"
#include "core/RotationScheduler.h"
#include "ui/Artwork.h"
#include "ui/SlideShowWindow.h"
#include "ui/TrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>

// The tray menu and the tool bar: their items as the user sees them, and where each one leads.
class tst_Commands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trayMenu()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        QStringList captions;
        for (const QAction* action : parts(form).trayMenu->actions())
            captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(captions, (QStringList{"A propos", "-", "Paramètres", "Options", "-", "Plein écran", "Activer", "-",
                                        "Quitter"}));
        QVERIFY(parts(form).rotationAction->isCheckable());
        QVERIFY(!parts(form).rotationAction->isChecked());
        QCOMPARE(form.trayIcon()->toolTip(), QStringLiteral("Quorvelle"));
        QCOMPARE(form.trayIcon()->contextMenu(), parts(form).trayMenu);
    }

    // With no notification area at the start, the icon waits: it is made once a tray comes, showing the state
    // the program is in by then, and only once.
    void trayIconWaitsForATray()
    {
        AppFixture app;
        AppContext context = app.context();
        context.trayIconDeferred = true;
        ProgramWindow form(context);
        QVERIFY(!form.trayIcon());
        form.setRotationActive(true);
        form.showTrayIcon();
        QSystemTrayIcon* icon = form.trayIcon();
        QVERIFY(icon);
        QVERIFY(icon->isVisible());
        QCOMPARE(icon->contextMenu(), parts(form).trayMenu);
        QCOMPARE(icon->toolTip(), QStringLiteral("Quorvelle"));
        QCOMPARE(icon->icon().pixmap(16, 16).toImage(), Artwork::RotationStateIcon(true).pixmap(16, 16).toImage());
        form.showTrayIcon();
        QCOMPARE(form.trayIcon(), icon);
        QCOMPARE(form.findChildren<QSystemTrayIcon*>().size(), 1);
    }

    void toolBar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Ajouter") << "addPicturesButton" << QRect(0, 2, 75, 21) << "Ajouter"
                                 << "Ajouter des images";
        QTest::newRow("Supprimer") << "deleteSelectionButton" << QRect(75, 2, 75, 21) << "Supprimer"
                                   << "Supprimer la selection";
        QTest::newRow("rotation") << "rotationButton" << QRect(158, 2, 24, 21) << ""
                                  << "Activer la rotation des images";
        QTest::newRow("Options") << "optionsButton" << QRect(261, 2, 24, 21) << ""
                                 << "Options";
        QTest::newRow("plein écran") << "slideShowButton" << QRect(293, 2, 24, 21) << ""
                                     << "Afficher plein écran";
        QTest::newRow("A Propos") << "aboutButton" << QRect(325, 2, 24, 21) << ""
                                  << "A Propos";
    }
    void toolBar()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        AppFixture app;
        ProgramWindow form(app.context());
        auto* button = parts(form).toolBar->findChild<QToolButton*>(name);
        QVERIFY(button);
        // A captioned button is as wide as described, or as its caption needs in the font at hand; what follows
        // moves right by the room the captions took.
        const int addExtra = parts(form).addPicturesButton->width() - 75;
        const int removeExtra = parts(form).deleteSelectionButton->width() - 75;
        QVERIFY(addExtra >= 0 && removeExtra >= 0);
        if (caption.isEmpty()) {
            QCOMPARE(button->geometry(), geometry.translated(addExtra + removeExtra, 0));
        } else {
            QCOMPARE(button->width(), qMax(geometry.width(), button->sizeHint().width()));
            QCOMPARE(button->pos(),
                     geometry.topLeft() + QPoint(button == parts(form).deleteSelectionButton ? addExtra : 0, 0));
            QCOMPARE(button->height(), geometry.height());
        }
        QCOMPARE(parts(form).countdownBar->geometry(), QRect(182 + addExtra + removeExtra, 2, 79, 21));
        // The caption shown: a button of an icon alone shows none (the rotation button's text is its action's, for
        // the tray menu).
        QCOMPARE(button->toolButtonStyle() == Qt::ToolButtonIconOnly ? QString() : button->text(), caption);
        QCOMPARE(button->toolTip(), hint);
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->isCheckable(), name == QStringLiteral("rotationButton"));
    }

    void commandsReachTheirTargets()
    {
        AppFixture app;
        ProgramWindow form(app.context(), ProgramWindow::Viewer::SlideShow);
        SlideShowWindow& viewer = *form.viewer();
        parts(form).showWindowAction->trigger();
        QVERIFY(form.isVisible());
        // "Paramètres" again: the window stays as it is.
        parts(form).showWindowAction->trigger();
        QVERIFY(form.isVisible());
        parts(form).slideShowAction->trigger();
        QVERIFY(viewer.isVisible());
        viewer.close();
        QVERIFY(!viewer.isVisible());
        parts(form).slideShowButton->click();
        QVERIFY(viewer.isVisible());
        viewer.close();
        app.prompts.answer = UserPrompts::Answer::No;
        parts(form).quitAction->trigger();
        QCOMPARE(app.prompts.questions, QStringList{QStringLiteral("Quitter le programme Quorvelle?")});
        QVERIFY(!form.isVisible());
    }

    // --start and --stop: the rotation as the tray's toggle leaves it, and as the settings save it.
    void startAndStopRequests_data()
    {
        QTest::addColumn<bool>("activeBefore");
        QTest::addColumn<InstanceRequest>("request");
        QTest::addColumn<bool>("activeAfter");
        QTest::addRow("start while off") << false << InstanceRequest::Start << true;
        QTest::addRow("stop while on") << true << InstanceRequest::Stop << false;
        QTest::addRow("start while on") << true << InstanceRequest::Start << true;
        QTest::addRow("stop while off") << false << InstanceRequest::Stop << false;
    }
    void startAndStopRequests()
    {
        QFETCH(bool, activeBefore);
        QFETCH(InstanceRequest, request);
        QFETCH(bool, activeAfter);
        AppFixture app;
        ProgramWindow form(app.context());
        form.setRotationActive(activeBefore);
        const Clock::TimePoint periodStart = form.rotation().periodStart();
        app.clock.advanceMs(5000);

        form.performRequest(request);
        QCOMPARE(parts(form).rotationAction->isChecked(), activeAfter);
        QCOMPARE(parts(form).rotationButton->isChecked(), activeAfter);
        QCOMPARE(form.stateIconShowsActive(), activeAfter);
        // A change starts a new period as the toggle does; a request for the state at hand keeps the running one.
        QCOMPARE(form.rotation().periodStart(), activeBefore == activeAfter ? periodStart : app.clock.now());
        form.saveSettings();
        QVERIFY2(app.readIni().contains(activeAfter ? "\nActif=1\n" : "\nActif=0\n"), app.readIni().constData());
        // The window stays where it was: in the tray.
        QVERIFY(!form.isVisible());
    }

    // --next: the next picture becomes the wallpaper at once, rotation on or off; a missing file is passed over.
    void nextRequest_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("missingNext");
        QTest::addRow("rotation off") << false << false;
        QTest::addRow("rotation on") << true << false;
        QTest::addRow("rotation off, next file missing") << false << true;
        QTest::addRow("rotation on, next file missing") << true << true;
    }
    void nextRequest()
    {
        QFETCH(bool, active);
        QFETCH(bool, missingNext);
        AppFixture app;
        ProgramWindow form(app.recordingContext(), ProgramWindow::Viewer::SlideShow);
        const QStringList pictures{app.path(QStringLiteral("a.jpg")), app.path(QStringLiteral("b.jpg")),
                                   app.path(QStringLiteral("c.jpg"))};
        for (const QString& picture : pictures) {
            if (!missingNext || picture != pictures[1])
                QVERIFY(writeTestFile(picture, JpegTestFiles::SyntheticJpeg(40, 30)));
            form.pictures().append(picture);
        }
        form.rotation().setCurrentIndex(0);
        form.setRotationActive(active);
        app.clock.advanceMs(5000);

        form.performRequest(InstanceRequest::Next);
        const int expected = missingNext ? 2 : 1;
        QCOMPARE(form.rotation().currentIndex(), expected);
        QCOMPARE(app.installer.installed(), QStringList{form.wallpaperFileName()});
        QVERIFY(QFile::exists(form.wallpaperFileName()));
        QCOMPARE(parts(form).previewPanel->Filename(), pictures[expected]);
        QCOMPARE(form.selectedRow(), expected);
        // A new period starts with the picture; the rotation keeps its state.
        QCOMPARE(form.rotation().periodStart(), app.clock.now());
        QCOMPARE(parts(form).rotationButton->isChecked(), active);
    }

    void nextRequestWithNothingToShow()
    {
        AppFixture app;
        ProgramWindow form(app.recordingContext());
        form.performRequest(InstanceRequest::Next);
        form.pictures().append(app.path(QStringLiteral("gone.jpg")));
        form.pictures().append(app.path(QStringLiteral("gone too.jpg")));
        form.performRequest(InstanceRequest::Next);
        QVERIFY(app.installer.installed().isEmpty());
    }

    // --show and --slideshow: the windows a second start and the tray's double click show.
    void windowRequests()
    {
        AppFixture app;
        ProgramWindow form(app.context(), ProgramWindow::Viewer::SlideShow);
        SlideShowWindow& viewer = *form.viewer();
        form.performRequest(InstanceRequest::SlideShow);
        QVERIFY(viewer.isVisible());
        QVERIFY(!form.isVisible());
        viewer.close();
        form.performRequest(InstanceRequest::Show);
        QVERIFY(form.isVisible());
        QVERIFY(!viewer.isVisible());
    }
};

QTEST_MAIN(tst_Commands)
#include "tst_Commands.moc"
