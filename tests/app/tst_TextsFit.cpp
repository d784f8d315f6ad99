/*
 * Shows each of the program's windows in turn and fails if any text in it is cut off, listing the
 * texts concerned. Ordinary windows are shown and measured directly, while modal ones are measured
 * from a timer that runs inside their own event loop and then closes them. The results hold for
 * one set of fonts, which main prepares before the application starts and loads once it exists.
 */
#include "AppFixture.h"
#include "CutTexts.h"
#include "FreshDebianFonts.h"
#include "JpegTestFiles.h"
#include "OptionsDialogParts.h"
#include "ProgramWindow.h"
#include "TestFiles.h"
#include "app/DialogPrompts.h"
#include "app/QuorvelleApplication.h"
#include "controls/TimeOfDayEdit.h"
#include "ui/AboutDialog.h"
#include "ui/OptionsDialog.h"
#include "ui/PictureFilters.h"

#include <QFileDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs a modal step (a dialog's exec()); once its window is up, records its cut texts and closes it.
QStringList CutTextsOfModal(const std::function<void()>& runModal)
{
    // Starts with a message instead of an empty list, since an empty list means success: a dialog
    // that never appeared must not pass.
    QStringList cut{QStringLiteral("no modal window showed")};
    QTimer timer;
    // runModal blocks until the dialog ends, so the work is done from a timer that keeps firing in
    // the dialog's event loop. Capturing locals by reference is fine because runModal returns
    // before they go out of scope.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before measuring, so that events handled while measuring or closing cannot start
        // a second round.
        timer.stop();
        cut = CutTexts(modal);
        modal->close();
        // A message box ignores close() when it has no escape button. reject() ends exec() in that
        // case too, without which the test would hang.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    timer.start(10);
    runModal();
    return cut;
}

QString Listing(const QStringList& cut)
{
    return cut.join(QLatin1Char('\n'));
}

} // namespace

// Every text of every window, read whole with the fonts of a fresh Debian desktop (DejaVu Sans standing in for
// the fonts the windows ask for), rendered offscreen.
class tst_TextsFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fontsOfAFreshDebian()
    {
        // What the windows ask for falls back to DejaVu Sans: the measures below are DejaVu's.
        for (const char* family : {"MS Sans Serif", "Arial", "Trebuchet MS", "Haettenschweiler", "Sans Serif"})
            QCOMPARE(QFontInfo(QFont(QString::fromLatin1(family))).family(), QStringLiteral("DejaVu Sans"));
    }

    void mainWindow_data()
    {
        // Qt's own default (Sans Serif 9 pt) and the size most desktops choose.
        QTest::addColumn<int>("pointSize");
        QTest::addRow("9 pt") << 9;
        QTest::addRow("10 pt") << 10;
    }
    void mainWindow()
    {
        QFETCH(int, pointSize);
        // The application font is shared by all tests in this program, so the former one is kept
        // to be put back.
        const QFont old = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), pointSize));
        AppFixture app;
        const QString picture = app.path(QStringLiteral("Vacances au bord de la mer.jpg"));
        QVERIFY(writeTestFile(picture, JpegTestFiles::SyntheticJpeg(640, 480)));
        // The settings have to be on disk before the window is built, so that it starts with this
        // size and this picture, whose long name makes a demanding text to fit.
        app.writeIni("[Wall]\nWidth=391\nHeight=243\n[FileList]\n1=" + picture.toUtf8() + "\n");
        {
            // The inner block destroys the window before the font is changed back, so it is not
            // laid out again for nothing.
            ProgramWindow form(app.context());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            const QStringList cut = CutTexts(&form);
            QVERIFY2(cut.isEmpty(), qPrintable(Listing(cut)));
        }
        QApplication::setFont(old);
    }

    void optionsDialog_data()
    {
        QTest::addColumn<double>("delay");
        // Delays are fractions of a day: 60 seconds is 60 / 86400, and 86399 / 86400 is 23:59:59,
        // one second short of a full day.
        QTest::addRow("one minute") << 60.0 / 86400;
        QTest::addRow("the longest delay") << 86399.0 / 86400;
    }
    void optionsDialog()
    {
        QFETCH(double, delay);
        AppFixture app;
        ProgramWindow form(app.context());
        OptionsDialog dialog(app.exePath());
        // Both edits are filled before the dialog is shown, so the measured layout already
        // contains the times.
        parts(dialog).rotationDelayEdit->SetTime(delay);
        parts(dialog).inactivityDelayEdit->SetTime(delay);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QStringList cut = CutTexts(&dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(Listing(cut)));
    }

    void aboutDialog()
    {
        // Filled from the program's own executable, as its "A propos" does.
        QWidget owner;
        AboutDialog aboutDialog(&owner);
        aboutDialog.SetFilename(QStringLiteral(QUORVELLE_EXE_PATH));
        const QStringList cut = CutTextsOfModal([&] { aboutDialog.openDialog(); });
        QVERIFY2(cut.isEmpty(), qPrintable(Listing(cut)));
    }

    void messageBoxes_data()
    {
        QTest::addColumn<bool>("question");
        QTest::addRow("quit question") << true;
        QTest::addRow("error box") << false;
    }
    void messageBoxes()
    {
        QFETCH(bool, question);
        DialogPrompts prompts;
        // The answer to the question is ignored: the box is closed by the timer, and just its
        // texts matter.
        const QStringList cut = CutTextsOfModal([&] {
            if (question)
                prompts.Confirm(nullptr, QStringLiteral("Confirmation"),
                                QStringLiteral("Quitter le programme Quorvelle?"));
            else
                prompts.ShowError(
                    nullptr, QStringLiteral("Quorvelle"),
                    QStringLiteral("Ne peut écrire dans /home/utilisateur/.config/quorvelle/quorvelle.ini."));
        });
        QVERIFY2(cut.isEmpty(), qPrintable(Listing(cut)));
    }

    void fileDialog()
    {
        DialogPrompts prompts;
        const QStringList cut = CutTextsOfModal([&] { prompts.OpenFiles(nullptr, PictureFilters); });
        QVERIFY2(cut.isEmpty(), qPrintable(Listing(cut)));
    }
};

// Written by hand instead of using QTEST_MAIN because the font configuration has to be ready
// before the application object is created.
int main(int argc, char* argv[])
{
    QTemporaryDir fonts;
    // The temporary folder is declared before the application and so is removed after it, which
    // keeps the configuration available as long as fonts may be looked up. Stopping here is better
    // than measuring with whatever fonts the machine has.
    if (!fonts.isValid() || !FreshDebianFonts::Prepare(fonts.path()))
        qFatal("cannot write the font configuration");
    QuorvelleApplication app(argc, argv);
    // Comes after the application object, since Qt's font database needs one.
    if (!FreshDebianFonts::Load())
        qFatal("the DejaVu fonts are missing (fonts-dejavu-core)");
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    tst_TextsFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TextsFit.moc"
