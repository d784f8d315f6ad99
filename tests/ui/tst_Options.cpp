/*
 * Opens the options dialog from the main window, acts on it as a user would, and checks what it
 * showed, what it handed back and what it left on disk. A typical test gives the window its delays
 * and watch state, then calls RunOptions, which queues a callback, opens the dialog and returns
 * the values seen before the test acted. The checks that follow read the dialog's result, the
 * countdown bar, the inactivity watch and the autostart entry. The tests share one temporary
 * configuration folder, and its autostart subfolder is removed after each of them so that an entry
 * does not carry over to the next.
 */
#include "AppFixture.h"
#include "FakeInputActivitySource.h"
#include "MainWindowParts.h"
#include "OptionsDialogParts.h"
#include "ProgramWindow.h"
#include "TestFiles.h"
#include "app/Application.h"
#include "controls/CountdownBar.h"
#include "controls/TimeOfDayEdit.h"
#include "core/InactivityWatch.h"
#include "core/RotationScheduler.h"
#include "ui/ErrorHandler.h"
#include "ui/OptionsDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// What the dialog showed once it was active.
struct Seen
{
    // Stays false when the wait for activation times out. The other fields are filled in even
    // then, so a test that relies on them can check this one first.
    bool active = false;
    // Text of the rotation delay editor, in the form HH:mm:ss; picture2 is the same for the
    // inactivity delay editor.
    QString picture1;
    QString picture2;
    bool watch = false;
    bool startWithSession = false;
};

// Runs showOptions; once the dialog is active, records what it shows and lets the test act as the user.
Seen RunOptions(ProgramWindow& form, OptionsDialog& dialog, const std::function<void()>& act)
{
    // The queued lambdas capture seen and act by reference. That holds because showOptions returns
    // only after the dialog has closed, so this frame outlives them.
    Seen seen;
    // Queued before showOptions is called, as that call blocks; the zero timer then fires inside
    // the dialog's own event loop. With the dialog as context object, the call is dropped if the
    // dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&] {
        // Processes events until the dialog is active or the default timeout passes, so the values
        // below are read from an open dialog and not from one still being set up.
        seen.active = QTest::qWaitFor([&] { return dialog.isActiveWindow(); });
        seen.picture1 = parts(dialog).rotationDelayEdit->text();
        seen.picture2 = parts(dialog).inactivityDelayEdit->text();
        seen.watch = parts(dialog).inactivityCheck->isChecked();
        seen.startWithSession = parts(dialog).autostartCheck->isChecked();
        // Runs after the values are recorded, so seen describes the dialog before the test's
        // edits. The callback may close the dialog or leave it open.
        act();
        // Whatever the test did, the run must end.
        if (dialog.isVisible())
            QTimer::singleShot(0, &dialog, [&] {
                // Checked a second time because the dialog may have closed between the queuing of
                // this call and its run.
                if (dialog.isVisible())
                    parts(dialog).cancelButton->click();
            });
    });
    // Blocks until the dialog closes; the timer above does its work during this call.
    form.showOptions();
    return seen;
}

} // namespace

// The options dialog: the delays and the watch handed in and taken back, and the start with the session.
class tst_Options : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is deleted with it, so all tests see the same
    // configuration folder.
    QTemporaryDir m_config;

    // Where the dialog is expected to put its entry; the file name follows the fixture's
    // executable, Wall.
    QString entryPath() const { return m_config.filePath(QStringLiteral("autostart/Wall.desktop")); }

private Q_SLOTS:
    // Qt Test calls this once before the first test, so the variable is set before a dialog is
    // built.
    void initTestCase()
    {
        // The dialog reads and writes the autostart entry under the configuration folder: keep it in a test one.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }
    // Qt Test calls this after each test function and each data row, also after a failed one. A
    // missing folder is fine: there is nothing to remove then.
    void cleanup() { QDir(m_config.filePath(QStringLiteral("autostart"))).removeRecursively(); }

    // Pins the texts, geometry, tab order and initial picker value of a dialog that has been built
    // but not opened.
    void layout()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        OptionsDialog dialog(app.exePath());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
        QCOMPARE(parts(dialog).sessionGroup->title(), QStringLiteral("Exécution de l'application"));
        QCOMPARE(parts(dialog).autostartCheck->text(), QStringLiteral("Ajouter au démarrage de la session"));
        QCOMPARE(parts(dialog).rotationGroup->title(), QStringLiteral("Changement automatique des images"));
        QCOMPARE(parts(dialog).delayLabel->text(), QStringLiteral("Délai d'affichage  :"));
        QCOMPARE(parts(dialog).slideShowGroup->title(), QStringLiteral("Exécution plein écran"));
        QCOMPARE(parts(dialog).inactivityCheck->text(), QStringLiteral("Délai d'attente :"));
        // Each control keeps its place and height; it is as wide as described, or as its text needs in the
        // dialog's font when that is more. The group boxes, as wide as the dialog, then hold the widest with the
        // described room on its right.
        const QList<QPair<QWidget*, QRect>> bounds{{parts(dialog).autostartCheck, QRect(10, 20, 186, 17)},
                                                   {parts(dialog).delayLabel, QRect(10, 22, 88, 13)},
                                                   {parts(dialog).rotationDelayEdit, QRect(150, 19, 71, 21)},
                                                   {parts(dialog).inactivityDelayEdit, QRect(150, 19, 70, 21)},
                                                   {parts(dialog).inactivityCheck, QRect(10, 23, 106, 17)}};
        // The least width follows from the widest described control: the rotation editor starts at
        // 150, is 71 wide and leaves 9 on its right, which makes 230.
        int clientWidth = 230;
        for (const auto& [control, described] : bounds) {
            QCOMPARE(control->pos(), described.topLeft());
            QCOMPARE(control->height(), described.height());
            // The size hint depends on the font in use, so a fixed width would fail on machines
            // with wider text.
            QCOMPARE(control->width(), qMax(described.width(), control->sizeHint().width()));
            // QRect::right() is the last column inside the rectangle, hence the + 1. A check box
            // at 10 that needs 240 gives 10 + 240 + 9 = 259, and the expected dialog width grows
            // from 230 to 259.
            clientWidth = qMax(clientWidth, control->geometry().right() + 1 + 9);
        }
        QCOMPARE(dialog.width(), clientWidth);
        // The groups are stacked without gaps: 0 + 46 = 46, then 46 + 50 = 96. The last one ends
        // at 146, and the buttons start at 155.
        QCOMPARE(parts(dialog).sessionGroup->geometry(), QRect(0, 0, clientWidth, 46));
        QCOMPARE(parts(dialog).rotationGroup->geometry(), QRect(0, 46, clientWidth, 50));
        QCOMPARE(parts(dialog).slideShowGroup->geometry(), QRect(0, 96, clientWidth, 50));
        QCOMPARE(parts(dialog).okButton->text(), QStringLiteral("Ok"));
        // The buttons keep their place when the dialog gets wider, so clientWidth plays no part
        // here.
        QCOMPARE(parts(dialog).okButton->geometry(), QRect(70, 155, 75, 25));
        QVERIFY(parts(dialog).okButton->isDefault());
        QCOMPARE(parts(dialog).cancelButton->text(), QStringLiteral("Annuler"));
        QCOMPARE(parts(dialog).cancelButton->geometry(), QRect(150, 155, 75, 25));
        // Tab order: the three groups, then the buttons.
        QList<QWidget*> chain;
        // Follows the focus chain for six stops from the first check box. Widgets that take no
        // focus, or pass it on to a proxy, are stepped over, because the chain also holds labels,
        // group boxes and the inner parts of the editors. The chain is circular, so the inner loop
        // comes to an end at the latest on the check box.
        QWidget* w = parts(dialog).autostartCheck;
        for (int i = 0; i < 6; ++i, w = w->nextInFocusChain()) {
            while (w->focusPolicy() == Qt::NoFocus || w->focusProxy())
                w = w->nextInFocusChain();
            chain.append(w);
        }
        // The inactivity editor comes before its own check box, although the box stands to its
        // left.
        QCOMPARE(chain, (QList<QWidget*>{parts(dialog).autostartCheck, parts(dialog).rotationDelayEdit,
                                         parts(dialog).inactivityDelayEdit, parts(dialog).inactivityCheck,
                                         parts(dialog).okButton, parts(dialog).cancelButton}));
        // A new picker holds 15 January 2004, 00:01:00; its editor shows hours to seconds within one day.
        QCOMPARE(parts(dialog).rotationDelayEdit->DateTime(), 38001.00069444445);
        QCOMPARE(parts(dialog).rotationDelayEdit->displayFormat(), QStringLiteral("HH:mm:ss"));
        QCOMPARE(parts(dialog).rotationDelayEdit->maximumTime(), QTime(23, 59, 59));
    }

    // A time given from outside or entered in the editor changes the fraction of the date-time
    // value and leaves its whole day, 38001, alone.
    void pickerKeepsItsDate()
    {
        TimeOfDayEdit picker;
        picker.SetTime(1.5); // a day and a half: only the half counts
        QCOMPARE(picker.text(), QStringLiteral("12:00:00"));
        QCOMPARE(picker.DateTime(), 38001.5);
        // Goes through the editor's own setter and not SetTime; six hours are a quarter of a day,
        // hence 38001.25.
        picker.setTime(QTime(6, 0, 0)); // as the user would
        QCOMPARE(picker.DateTime(), 38001.25);
    }

    // Each row gives the same time twice, as duration in milliseconds for the rotation and as
    // delay in seconds for the watch, so both editors must show the same text.
    void delaysShown_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("watch");
        QTest::addColumn<QString>("picture1");
        QTest::addColumn<QString>("picture2");
        QTest::newRow("one minute each, watch on") << 60000.0 << 60 << true << "00:01:00"
                                                   << "00:01:00";
        QTest::newRow("watch off") << 60000.0 << 60 << false << "00:01:00"
                                   << "00:01:00";
        // Whole days are lost in the editors: 90000 s less 86400 s leaves 3600 s, shown as
        // 01:00:00.
        QTest::newRow("25 hours show as one") << 90000000.0 << 90000 << false << "01:00:00"
                                              << "01:00:00";
        QTest::newRow("zero") << 0.0 << 0 << false << "00:00:00"
                              << "00:00:00";
        // 86399 s is the last second of a day and the largest time the editor can show.
        QTest::newRow("just under a day") << 86399000.0 << 86399 << true << "23:59:59"
                                          << "23:59:59";
    }
    void delaysShown()
    {
        QFETCH(double, duration);
        QFETCH(int, delay);
        QFETCH(bool, watch);
        QFETCH(QString, picture1);
        QFETCH(QString, picture2);
        AppFixture app;
        OptionsDialog dialog(app.exePath());
        // The window gets a pointer to the dialog so that showOptions runs the one the test can
        // reach. The dialog is declared first and so is destroyed after the window.
        ProgramWindow form(app.context(), ProgramWindow::Viewer::None, &dialog);
        form.rotation().setPeriodMs(duration);
        form.inactivityWatch().setDelaySeconds(delay);
        form.inactivityWatch().setEnabled(watch);
        const Seen seen = RunOptions(form, dialog, [&] { parts(dialog).cancelButton->click(); });
        // Comes first: if the dialog never became active, the comparisons below would blame the
        // wrong thing.
        QVERIFY(seen.active);
        QCOMPARE(seen.picture1, picture1);
        QCOMPARE(seen.picture2, picture2);
        QCOMPARE(seen.watch, watch);
    }

    // "Ok" with nothing edited still sends both delays through the pickers and back. The watch
    // keeps its whole seconds, while the rotation period picks up a tiny error.
    void okWithoutChanges()
    {
        AppFixture app;
        OptionsDialog dialog(app.exePath());
        ProgramWindow form(app.context(), ProgramWindow::Viewer::None, &dialog);
        form.rotation().setPeriodMs(60000);
        // One second off the default of 60, so a delay that fell back to the default would be
        // noticed.
        form.inactivityWatch().setDelaySeconds(61);
        form.inactivityWatch().setEnabled(true);
        RunOptions(form, dialog, [&] { parts(dialog).okButton->click(); });
        QCOMPARE(dialog.runResult(), int(OptionsDialog::Ok));
        QCOMPARE(form.inactivityWatch().delaySeconds(), 61);
        QVERIFY(form.inactivityWatch().isEnabled());
        // The picker's time of day in milliseconds, unrounded: the date held with it costs a few bits.
        const double duration = parts(form).countdownBar->Duration();
        // Doubles near 38001 are 2^-37 of a day apart, about 0.0006 ms, so rounding to the nearest
        // one shifts the time by at most about 0.0003 ms. The bound of 0.001 ms leaves room for
        // that and little more.
        QVERIFY2(qAbs(duration - 60000) < 1e-3, qPrintable(QString::number(duration, 'f', 10)));
        // One minute is not an exact multiple of that spacing, so exactly 60000 would mean that
        // the value had been rounded on its way back.
        QVERIFY2(duration != 60000, "the delay comes back through the date-time value, not rounded");
    }

    // Just confirming the dialog shortens a period of a day or more: 90000000 ms loses its whole
    // day of 86400000 ms and comes back as 3600000 ms.
    void twentyFiveHoursBecomeOne()
    {
        AppFixture app;
        OptionsDialog dialog(app.exePath());
        ProgramWindow form(app.context(), ProgramWindow::Viewer::None, &dialog);
        form.rotation().setPeriodMs(25 * 3600000.0);
        // Return goes to the dialog itself, which presses its default button, "Ok".
        RunOptions(form, dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Return); });
        QCOMPARE(dialog.runResult(), int(OptionsDialog::Ok));
        QVERIFY(qAbs(parts(form).countdownBar->Duration() - 3600000) < 1e-3);
    }

    // Uses real key strokes and mouse clicks on all three settings, so the editors' own key
    // handling is tested along with the hand-over.
    void okAppliesEdits()
    {
        AppFixture app;
        OptionsDialog dialog(app.exePath());
        ProgramWindow form(app.context(), ProgramWindow::Viewer::None, &dialog);
        form.rotation().setPeriodMs(60000);
        form.inactivityWatch().setDelaySeconds(60);
        form.inactivityWatch().setEnabled(false);
        RunOptions(form, dialog, [&] {
            // Typed over the hours, minutes and seconds of each editor.
            parts(dialog).rotationDelayEdit->setFocus();
            // Typing has to start in the hours: the editor moves on once a section has its two
            // digits, so "000230" fills in 00:02:30, which is 150 s or 150000 ms.
            parts(dialog).rotationDelayEdit->setSelectedSection(QDateTimeEdit::HourSection);
            QTest::keyClicks(parts(dialog).rotationDelayEdit, QStringLiteral("000230"));
            parts(dialog).inactivityDelayEdit->setFocus();
            parts(dialog).inactivityDelayEdit->setSelectedSection(QDateTimeEdit::HourSection);
            // Gives 01:00:00, the 3600 s expected of the watch below.
            QTest::keyClicks(parts(dialog).inactivityDelayEdit, QStringLiteral("010000"));
            // The click toggles the box, which is unchecked here because the watch was turned off
            // above.
            QTest::mouseClick(parts(dialog).inactivityCheck, Qt::LeftButton);
            QTest::mouseClick(parts(dialog).okButton, Qt::LeftButton);
        });
        QCOMPARE(dialog.runResult(), int(OptionsDialog::Ok));
        QVERIFY2(qAbs(parts(form).countdownBar->Duration() - 150000) < 1e-3,
                 qPrintable(QString::number(parts(form).countdownBar->Duration(), 'f', 6)));
        QCOMPARE(form.inactivityWatch().delaySeconds(), 3600);
        QVERIFY(form.inactivityWatch().isEnabled());
    }

    // The number selects the way out of the dialog; all three must have the same effect.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Annuler") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }
    void cancelChangesNothing()
    {
        QFETCH(int, how);
        AppFixture app;
        // The watch's source sees the input: the countdown is armed.
        FakeInputActivitySource source;
        // Works on a copy of the fixture's context, with the input source replaced before the
        // window is built from it. The source is declared before the window and so outlives it.
        AppContext context = app.context();
        context.inputActivity = &source;
        OptionsDialog dialog(context.exePath);
        ProgramWindow form(context, ProgramWindow::Viewer::None, &dialog);
        form.rotation().setPeriodMs(60000);
        form.inactivityWatch().setDelaySeconds(60);
        form.inactivityWatch().setEnabled(true);
        // Makes sure that the enabled watch really runs on the fake source; otherwise the
        // countdown check at the end would prove nothing.
        QVERIFY(source.isActive());
        // Moves all four settings away from their starting values, so that a single one applied in
        // spite of the cancel fails a check below.
        RunOptions(form, dialog, [&] {
            parts(dialog).rotationDelayEdit->setTime(QTime(0, 5, 0));
            parts(dialog).inactivityDelayEdit->setTime(QTime(0, 7, 0));
            parts(dialog).inactivityCheck->setChecked(false);
            parts(dialog).autostartCheck->setChecked(true);
            if (how == 0)
                QTest::mouseClick(parts(dialog).cancelButton, Qt::LeftButton);
            else if (how == 1)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
        });
        QCOMPARE(dialog.runResult(), int(OptionsDialog::Cancelled));
        QCOMPARE(parts(form).countdownBar->Duration(), 60000.0);
        QCOMPARE(form.inactivityWatch().delaySeconds(), 60);
        QVERIFY(form.inactivityWatch().isEnabled());
        // The box was checked, but leaving without "Ok" must not write the entry.
        QVERIFY(!QFile::exists(entryPath()));
        // The watch's countdown starts again from its full length.
        const auto* countdown = form.inactivityWatch().findChild<QTimer*>(QStringLiteral("inactivityCountdown"));
        QVERIFY(countdown && countdown->isActive());
        // The old 60 s in milliseconds; the discarded seven minutes would give 420000.
        QCOMPARE(countdown->interval(), 60000);
    }

    // The dialog survives losing the focus, but being activated again after its first activation
    // closes it as cancelled.
    void laterActivationCancels()
    {
        AppFixture app;
        OptionsDialog dialog(app.exePath());
        ProgramWindow form(app.context(), ProgramWindow::Viewer::None, &dialog);
        form.rotation().setPeriodMs(60000);
        form.inactivityWatch().setEnabled(false);
        QWidget other;
        other.setWindowTitle(QStringLiteral("viewer"));
        // The results are kept in flags and checked after the run, because a QVERIFY that fails
        // inside the lambda would leave the lambda only and not the test.
        bool stillOpenWhileAway = false;
        bool otherActive = false;
        bool ended = false;
        RunOptions(form, dialog, [&] {
            parts(dialog).rotationDelayEdit->setTime(QTime(0, 5, 0));
            other.show();
            other.activateWindow();
            // Waits until the other window really is active; without that the dialog would never
            // have lost activation and the test would show nothing.
            otherActive = QTest::qWaitFor([&] { return other.isActiveWindow(); });
            stillOpenWhileAway = dialog.isVisible();
            // Hidden first, so the other window does not compete for activation with the dialog.
            other.hide();
            dialog.activateWindow();
            // The activation arrives as an event, so the dialog can close only while the event
            // loop runs.
            ended = QTest::qWaitFor([&] { return !dialog.isVisible(); });
        });
        QVERIFY(otherActive);
        QVERIFY(stillOpenWhileAway);
        QVERIFY(ended);
        QCOMPARE(dialog.runResult(), int(OptionsDialog::Cancelled));
        QCOMPARE(parts(form).countdownBar->Duration(), 60000.0);
    }

    // Opens the same dialog four times in a row. Each run starts from the entry the previous step
    // left on disk, so the order of the steps matters.
    void startWithTheSession()
    {
        AppFixture app;
        // Errors then land in the fixture's prompts, where the check at the end can show that none
        // was reported.
        ErrorHandler::Install(&app.prompts);
        OptionsDialog dialog(app.exePath());
        ProgramWindow form(app.context(), ProgramWindow::Viewer::None, &dialog);

        // Checked and "Ok": the entry is written for this executable.
        Seen seen = RunOptions(form, dialog, [&] {
            parts(dialog).autostartCheck->setChecked(true);
            parts(dialog).okButton->click();
        });
        // Holds the state before the callback checked the box: no entry existed at that point.
        QVERIFY(!seen.startWithSession);
        QVERIFY(QFile::exists(entryPath()));
        // Reads the entry back through a new object, independent of what the dialog may still
        // hold.
        QVERIFY(AutostartEntry(app.exePath()).IsEnabled());

        // The next opening finds it.
        seen = RunOptions(form, dialog, [&] { parts(dialog).cancelButton->click(); });
        QVERIFY(seen.startWithSession);

        // The path in other letter case is not this executable; "Ok" with the box checked rewrites it exactly.
        QVERIFY(writeTestFile(entryPath(), "[Desktop Entry]\nExec=\"" + app.exePath().toUpper().toUtf8() + "\"\n"));
        seen = RunOptions(form, dialog, [&] {
            parts(dialog).autostartCheck->setChecked(true);
            parts(dialog).okButton->click();
        });
        // The file exists but names another path, so its mere presence must not check the box.
        QVERIFY(!seen.startWithSession);
        QVERIFY(AutostartEntry(app.exePath()).IsEnabled());

        // Unchecked and "Ok": the entry goes.
        seen = RunOptions(form, dialog, [&] {
            parts(dialog).autostartCheck->setChecked(false);
            parts(dialog).okButton->click();
        });
        // The box starts checked because the previous run rewrote the entry with the exact path.
        QVERIFY(seen.startWithSession);
        QVERIFY(!QFile::exists(entryPath()));
        QVERIFY(app.prompts.errors.isEmpty());
        ErrorHandler::Install(nullptr);
    }

    // A damaged entry gives one error message and an unchecked box, and the dialog can still be
    // used and confirmed.
    void unreadableEntryIsReportedOnActivation()
    {
        AppFixture app;
        ErrorHandler::Install(&app.prompts);
        OptionsDialog dialog(app.exePath());
        ProgramWindow form(app.context(), ProgramWindow::Viewer::None, &dialog);
        form.rotation().setPeriodMs(60000);
        // Written after the dialog is built and before it opens, so the error has to come from a
        // read made on opening.
        QVERIFY(writeTestFile(entryPath(), "not a desktop entry\n"));
        const Seen seen = RunOptions(form, dialog, [&] {
            parts(dialog).rotationDelayEdit->setTime(QTime(0, 2, 0));
            parts(dialog).autostartCheck->setChecked(true);
            parts(dialog).okButton->click();
        });
        QVERIFY(!seen.startWithSession);
        // Compares the whole list, so a second report of the same error would fail too.
        QCOMPARE(app.prompts.errors, QStringList{"Type de données incorrect pour 'Wall'."});
        QCOMPARE(app.prompts.captions, QStringList{"Quorvelle"});
        // The dialog stayed usable: "Ok" replaced the entry and applied the delay.
        QCOMPARE(dialog.runResult(), int(OptionsDialog::Ok));
        QVERIFY(AutostartEntry(app.exePath()).IsEnabled());
        QVERIFY(qAbs(parts(form).countdownBar->Duration() - 120000) < 1e-3);
        ErrorHandler::Install(nullptr);
    }

    // When the entry cannot be written, "Ok" reports the error and leaves the dialog open, and the
    // user can still cancel.
    void writeFailureKeepsTheDialogOpen()
    {
        AppFixture app;
        ErrorHandler::Install(&app.prompts);
        // The autostart folder cannot be made where a plain file stands.
        QVERIFY(writeTestFile(m_config.filePath(QStringLiteral("autostart")), "file"));
        OptionsDialog dialog(app.exePath());
        ProgramWindow form(app.context(), ProgramWindow::Viewer::None, &dialog);
        form.rotation().setPeriodMs(60000);
        bool openAfterOk = false;
        RunOptions(form, dialog, [&] {
            parts(dialog).rotationDelayEdit->setTime(QTime(0, 2, 0));
            parts(dialog).autostartCheck->setChecked(true);
            parts(dialog).okButton->click();
            // Read right after the click, because the next line closes the dialog and would hide
            // the difference.
            openAfterOk = dialog.isVisible();
            parts(dialog).cancelButton->click();
        });
        // Removed before the checks, as a failing check returns at once. cleanup() removes a
        // folder and would leave this plain file in the way of later tests.
        QFile::remove(m_config.filePath(QStringLiteral("autostart")));
        QVERIFY(openAfterOk);
        QCOMPARE(app.prompts.errors, QStringList{"Erreur à définition des données pour 'Wall'."});
        QCOMPARE(dialog.runResult(), int(OptionsDialog::Cancelled));
        // The two minutes entered before the failed "Ok" must not have been applied.
        QCOMPARE(parts(form).countdownBar->Duration(), 60000.0);
        ErrorHandler::Install(nullptr);
    }
};

// Creates the QApplication and runs the private slots as tests. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_Options)
#include "tst_Options.moc"
