/*
 * Drives the main window's list-editing calls directly, without showing the window, and compares
 * the resulting paths, selection, rotation index and preview with expected values. A test builds
 * an AppFixture first and a ProgramWindow on its context, seeds the list, performs one kind of
 * edit and reads the state back through the window and its parts. The fixture also supplies the
 * scripted file dialog and the settable clock, so no real dialog or waiting is involved. Most
 * tests seed the list with bare names, because editing the list does not need the files to exist;
 * drops and previews work on real files.
 */
#include "AppFixture.h"
#include "MainWindowParts.h"
#include "ProgramWindow.h"
#include "controls/PreviewPanel.h"
#include "core/PictureList.h"
#include "core/RotationScheduler.h"
#include "imaging/BmpWriter.h"
#include "ui/DroppedFiles.h"
#include "ui/PictureListView.h"

#include <QDir>
#include <QMimeData>
#include <QTest>
#include <QUrl>

// Editing the picture list from the window: dialog, drops, removal, keys, reordering, click and double click.
class tst_ImageList : public QObject
{
    Q_OBJECT

private:
    static QStringList entries(const ProgramWindow& form) { return form.pictures().paths(); }
    static void fill(ProgramWindow& form, const QStringList& paths) { form.pictures().setPaths(paths); }
    // Creates a one-byte file in the fixture's directory. The path is returned even if the file
    // could not be opened, so a failure shows up later as a missing entry in the list.
    static QString touch(const AppFixture& app, const QString& name)
    {
        QFile file(app.path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        return file.fileName();
    }

private Q_SLOTS:
    void addFromTheDialog()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        fill(form, {QStringLiteral("/p/a.jpg")});
        // The choice is out of alphabetical order and repeats an entry of the list, so sorting or
        // removing duplicates would change the result.
        app.prompts.filesToChoose = {QStringLiteral("/p/c.jpg"), QStringLiteral("/p/b.bmp"),
                                     QStringLiteral("/p/a.jpg")};
        form.addPictures();
        // Patterns come in lower and upper case. The comparison below is exact, so the texts and
        // their order matter too.
        const QStringList pictureFilters = {"Tout (*.jpg;*.jpeg;*.bmp) (*.jpg *.JPG *.jpeg *.JPEG *.bmp *.BMP)",
                                            "JPEG Image File (*.jpg) (*.jpg *.JPG)",
                                            "JPEG Image File (*.jpeg) (*.jpeg *.JPEG)",
                                            "Bitmaps (*.bmp) (*.bmp *.BMP)"};
        QCOMPARE(app.prompts.filters, QList<QStringList>{pictureFilters});
        // Order kept, a file already present stands twice, nothing is selected.
        QCOMPARE(entries(form), (QStringList{"/p/a.jpg", "/p/c.jpg", "/p/b.bmp", "/p/a.jpg"}));
        QVERIFY(parts(form).pictureList->selectedRows().isEmpty());

        // An empty choice acts as a cancelled dialog: the count stays at 1 + 3 = 4.
        app.prompts.filesToChoose.clear();
        form.addPictures();
        QCOMPARE(form.pictures().count(), 4);
    }

    void drops()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        const QString a = touch(app, QStringLiteral("a.jpg"));
        const QString b = touch(app, QStringLiteral("b b.jpg"));
        // The name is 250 + 4 = 254 characters, just within the 255 that common file systems
        // allow, so the full path is longer than that.
        const QString longName = touch(app, QString(250, QLatin1Char('n')) + QStringLiteral(".jpg"));
        QVERIFY(QDir(app.dir.path()).mkdir(QStringLiteral("folder")));
        // This file is created like the others, yet it is expected to be left out because of the
        // line break in its name.
        const QString lineBreak = touch(app, QStringLiteral("two\nlines.jpg"));

        QMimeData data;
        // b comes before a, so a sorted result would be noticed. The unwanted items stand between
        // the good ones, which shows that skipping one does not end the import.
        data.setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(app.path(QStringLiteral("folder"))),
                      QUrl::fromLocalFile(app.path(QStringLiteral("missing.jpg"))),
                      QUrl(QStringLiteral("https://example.org/c.jpg")), QUrl::fromLocalFile(longName),
                      QUrl::fromLocalFile(lineBreak), QUrl::fromLocalFile(a)});
        // Active rotation puts the list in single selection, and a drop of several files must
        // still add them without selecting one.
        form.setRotationActive(true);
        form.addDroppedFiles(DroppedFiles::LocalFiles(&data));
        // The existing files in the drop's order, whatever the length of their names; the rest skipped.
        QCOMPARE(entries(form), (QStringList{b, longName, a}));
        QVERIFY(parts(form).pictureList->selectedRows().isEmpty());
    }

    void removeSelected_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("remaining");
        // Rows 1 and 3 are B and D. Removing them in rising order from a shrinking list would take
        // E instead of D, because after B is gone row 3 holds E.
        QTest::newRow("apart") << QList<int>{1, 3} << QStringList{"A", "C", "E"};
        QTest::newRow("runs of adjacent entries") << QList<int>{0, 1, 3, 4} << QStringList{"C"};
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << QStringList{};
        QTest::newRow("none") << QList<int>{} << QStringList{"A", "B", "C", "D", "E"};
    }
    void removeSelected()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, remaining);
        AppFixture app;
        ProgramWindow form(app.context());
        fill(form, {"A", "B", "C", "D", "E"});
        // The index is expected to stay at 4 even in the rows that leave fewer than five entries:
        // removal does not adjust or clamp it.
        form.rotation().setCurrentIndex(4);
        parts(form).pictureList->clearSelection();
        // Adding rows one by one needs the extended selection that the list has while rotation is
        // off.
        for (int row : selected)
            parts(form).pictureList->setRowSelected(row, true);
        form.deleteSelection();
        QCOMPARE(entries(form), remaining);
        QCOMPARE(form.rotation().currentIndex(), 4);
    }

    void deleteKey_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QString>("previewed");
        // The expected preview is the entry before the deleted one: deleting row 2 gives B from
        // row 1, while row 0 has nothing before it.
        QTest::newRow("first entry") << 0 << QStringList{"B", "C"} << "";
        QTest::newRow("third entry") << 2 << QStringList{"A", "B"} << "B";
        QTest::newRow("no current entry") << -1 << QStringList{"A", "B", "C"} << "";
    }
    void deleteKey()
    {
        QFETCH(int, current);
        QFETCH(QStringList, remaining);
        QFETCH(QString, previewed);
        AppFixture app;
        ProgramWindow form(app.context());
        // The entries are real 2x2 bitmaps, so there is a picture for the preview to load.
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QStringList paths;
        for (const char* name : {"A", "B", "C"}) {
            paths.append(app.path(QLatin1String(name) + QStringLiteral(".bmp")));
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(BmpWriter::Encode32(image));
        }
        fill(form, paths);
        // B is previewed beforehand, so an empty file name at the end shows that the preview was
        // cleared and not merely unused.
        form.previewFile(paths[1]);
        parts(form).pictureList->setCurrentRow(current);
        form.listKeyPressed(Qt::Key_Delete);
        QStringList expected;
        for (const QString& name : remaining)
            expected.append(app.path(name + QStringLiteral(".bmp")));
        QCOMPARE(entries(form), expected);
        // The entry before the deleted one is previewed; deleting the first one, or nothing, clears the preview.
        QCOMPARE(parts(form).previewPanel->Filename(),
                 previewed.isEmpty() ? QString() : app.path(previewed + QStringLiteral(".bmp")));
    }

    void dragOntoAnEntry_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("onto");
        QTest::addColumn<QStringList>("expected");
        // The dragged entry takes the row it is dropped on: B from 1 onto 3 ends at 3, and D from
        // 3 onto 1 ends at 1. A target of -1 means the end of the list.
        QTest::newRow("B onto D") << 1 << 3 << QStringList{"A", "C", "D", "B", "E"};
        QTest::newRow("D onto B") << 3 << 1 << QStringList{"A", "D", "B", "C", "E"};
        QTest::newRow("onto itself") << 2 << 2 << QStringList{"A", "B", "C", "D", "E"};
        QTest::newRow("below the last entry") << 1 << -1 << QStringList{"A", "C", "D", "E", "B"};
    }
    void dragOntoAnEntry()
    {
        QFETCH(int, from);
        QFETCH(int, onto);
        QFETCH(QStringList, expected);
        AppFixture app;
        ProgramWindow form(app.context());
        fill(form, {"A", "B", "C", "D", "E"});
        // The id and path are read before the move, since row numbers refer to other entries
        // afterwards.
        const quint64 dragged = form.pictures().entryId(from);
        const QString draggedPath = form.pictures().path(from);
        // moveDraggedEntries receives just the target, so the entry to move has to be made current
        // first.
        parts(form).pictureList->setCurrentRow(from);
        // The rotation index is a position and does not follow an entry: after B is dropped onto
        // D, index 3 stands for B.
        form.rotation().setCurrentIndex(3);
        form.moveDraggedEntries(onto);
        QCOMPARE(entries(form), expected);
        // The same entry travels, so whatever it carries travels with it; it stays the one selected entry.
        const int landed = int(expected.indexOf(draggedPath));
        QCOMPARE(form.pictures().entryId(landed), dragged);
        QCOMPARE(parts(form).pictureList->currentRow(), landed);
        QCOMPARE(parts(form).pictureList->selectedRows(), QList<int>{landed});
        QCOMPARE(form.rotation().currentIndex(), 3);
    }

    void doubleClick()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        fill(form, {"A", "B", "C"});
        // Six hours past the fixture's start, so a period start equal to this time must come from
        // applying the entry.
        const Clock::TimePoint chosen = FakeClock::DefaultStart + std::chrono::hours(6);
        app.clock.set(chosen);
        parts(form).pictureList->setCurrentRow(2);
        form.applySelectedEntry();
        QCOMPARE(form.rotation().currentIndex(), 2);
        QVERIFY(form.rotation().periodStart() == chosen);

        // Nothing selected in single selection: nothing happens.
        form.setRotationActive(true);
        parts(form).pictureList->clearSelection();
        // The index would be 2 whether or not the entry were applied again. The clock is moved so
        // that the unchanged period start proves nothing happened.
        app.clock.set(chosen + std::chrono::hours(18));
        form.applySelectedEntry();
        QCOMPARE(form.rotation().currentIndex(), 2);
        QVERIFY(form.rotation().periodStart() == chosen);
    }

    void selectionModeFollowsRotation()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        fill(form, {"A", "B"});
        QCOMPARE(parts(form).pictureList->selectionMode(), QAbstractItemView::ExtendedSelection);
        form.setRotationActive(true);
        QCOMPARE(parts(form).pictureList->selectionMode(), QAbstractItemView::SingleSelection);
        form.setRotationActive(false);
        QCOMPARE(parts(form).pictureList->selectionMode(), QAbstractItemView::ExtendedSelection);
        // Switching modes back and forth must leave the entries themselves alone.
        QCOMPARE(entries(form), (QStringList{"A", "B"}));
    }
};

// Supplies main() and the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_ImageList)
#include "tst_ImageList.moc"
