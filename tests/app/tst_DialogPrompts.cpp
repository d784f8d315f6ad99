#include "ModalFileDialog.h"
#include "TestFiles.h"
#include "app/DialogPrompts.h"
#include "ui/PictureFilters.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct ShownFilters
{
    QStringList descriptions;
    QStringList listedFiles;
};

// Opens the pictures dialog as "Ajouter" does, in folder, reads its filters and the files the first one lists
// (once at least expectedFiles show, or after 5 s), and cancels it.
ShownFilters OpenPictureDialogIn(const QString& folder, int expectedFiles)
{
    ShownFilters shown;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    ReadModalFileDialog(
        [] { DialogPrompts().OpenFiles(nullptr, PictureFilters); },
        [&](QFileDialog& dialog) {
            if (const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < types->count(); ++i)
                    shown.descriptions.append(types->itemText(i));
            const auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
            if (!list)
                return;
            // The folder is read in the background; a list still short then is compared as it stands.
            const bool listed =
                QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) >= expectedFiles; }, 5000);
            Q_UNUSED(listed)
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                shown.listedFiles.append(list->model()->index(row, 0, list->rootIndex()).data().toString());
        });
    shown.listedFiles.sort();
    QDir::setCurrent(previous);
    return shown;
}

} // namespace

// The pictures dialog shows the filters' descriptions as they stand and lists the pictures in any letter case.
class tst_DialogPrompts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pictureFilters()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* name : {"a.jpg", "b.JPG", "c.Jpg", "d.bmp", "e.BMP", "f.jpeg", "g.gif", "h"})
            QVERIFY(writeTestFile(dir.filePath(QString::fromLatin1(name)), "x"));
        const QStringList pictures = {"a.jpg", "b.JPG", "c.Jpg", "d.bmp", "e.BMP", "f.jpeg"};
        const ShownFilters shown = OpenPictureDialogIn(dir.path(), int(pictures.size()));
        QCOMPARE(shown.descriptions, (QStringList{"Tout (*.jpg;*.jpeg;*.bmp)", "JPEG Image File (*.jpg)",
                                                  "JPEG Image File (*.jpeg)", "Bitmaps (*.bmp)"}));
        // Qt's own dialog matches the patterns without regard to case.
        QCOMPARE(shown.listedFiles, pictures);
    }
};

QTEST_MAIN(tst_DialogPrompts)
#include "tst_DialogPrompts.moc"
