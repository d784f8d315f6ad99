/*
 * Opens the program's file dialog in an English session and checks that its buttons, title and
 * labels are French. The environment is set in main before the application object is built, and
 * the tests then read the dialog through a callback while it is open. A separate case loads the
 * translation from an empty folder and expects a refusal.
 */
#include "ModalFileDialog.h"
#include "app/DialogPrompts.h"
#include "app/QtTranslation.h"
#include "app/QuorvelleApplication.h"
#include "ui/PictureFilters.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// shown stays false when no dialog could be read, and texts that were not found stay empty, so a
// missing button fails a comparison instead of crashing.
struct FileDialogTexts
{
    bool shown = false;
    QString title;
    QString open;
    QString cancel;
    QStringList labels;
};

// Turns "&Ouvrir" into "Ouvrir". The parameter is a copy because remove() edits the string in
// place.
QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Opens the pictures dialog as "Ajouter" does, reads what it shows and cancels it.
FileDialogTexts OpenPictureDialog()
{
    FileDialogTexts texts;
    QStringList chosen;
    // OpenFiles does not return until the dialog closes, so the texts are collected in the second
    // callback, which receives the open dialog.
    texts.shown = ReadModalFileDialog([&] { chosen = DialogPrompts().OpenFiles(nullptr, PictureFilters); },
                                      [&](QFileDialog& dialog) {
                                          texts.title = dialog.windowTitle();
                                          if (const auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
                                              if (const QPushButton* open = buttons->button(QDialogButtonBox::Open))
                                                  texts.open = withoutMnemonic(open->text());
                                              if (const QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
                                                  texts.cancel = withoutMnemonic(cancel->text());
                                          }
                                          // Labels the dialog keeps hidden are skipped, as the
                                          // user would not see them.
                                          for (const QLabel* label : dialog.findChildren<QLabel*>())
                                              if (label->isVisibleTo(&dialog) && !label->text().isEmpty())
                                                  texts.labels.append(withoutMnemonic(label->text()));
                                      });
    // A cancelled dialog must yield no files. If some came back, the reading is reported as
    // failed.
    if (!chosen.isEmpty())
        texts.shown = false;
    return texts;
}

} // namespace

// Qt's own dialogs speak French: the application loads Qt's French translations, whatever the session's language.
class tst_QtTranslation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slots in the order they are declared, so a missing catalogue is named here
    // before the comparisons with French texts fail.
    void catalogueInstalled()
    {
        QVERIFY2(QFile::exists(QtTranslation::Folder() + QStringLiteral("/qtbase_fr.qm")),
                 "Qt's translations are missing (qt6-translations-l10n)");
    }

    void fileDialogIsFrench()
    {
        const FileDialogTexts texts = OpenPictureDialog();
        QVERIFY(texts.shown);
        QCOMPARE(texts.open, QStringLiteral("Ouvrir"));
        QCOMPARE(texts.cancel, QStringLiteral("Annuler"));
        QCOMPARE(texts.title, QStringLiteral("Ouvrir"));
        // Compares just the start, so that punctuation after the words, such as a colon, does not
        // matter.
        const auto named = [&texts](const QString& start) {
            return std::any_of(texts.labels.begin(), texts.labels.end(),
                               [&start](const QString& label) { return label.startsWith(start); });
        };
        QVERIFY2(named(QStringLiteral("Nom de fichier")), qPrintable(texts.labels.join(u'|')));
    }

    void missingCatalogue()
    {
        // Without the catalogue nothing is installed, and the program goes on.
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        QVERIFY(!QtTranslation::InstallFrench(*qApp, empty.path()));
        QVERIFY(QtTranslation::InstallFrench(*qApp));
    }
};

int main(int argc, char* argv[])
{
    // The session speaks English: the program's French must not depend on it.
    qputenv("LANG", "C.UTF-8");
    // Both variables must be set before the application is constructed, because the locale is
    // taken from them at startup.
    qputenv("LANGUAGE", "en");
    QuorvelleApplication app(argc, argv);
    tst_QtTranslation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QtTranslation.moc"
