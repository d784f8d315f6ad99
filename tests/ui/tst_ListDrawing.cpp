/*
 * Checks the picture list's drawing pixel by pixel and follows thumbnails from request to release.
 * Painting an entry without a thumbnail queues a request, a worker runs the thumbnail maker, and
 * the event loop hands the result to the PictureList, which keeps it with the entry. ShownList
 * wraps a list, its view and a counting maker; tests show it, repaint, wait until nothing is
 * pending, then grab the viewport. PictureList::liveThumbnails() is a count shared by the whole
 * process, so tests compare it with a value taken beforehand.
 */
#include "AppFixture.h"
#include "JpegTestFiles.h"
#include "MainWindowParts.h"
#include "ProgramWindow.h"
#include "TestFiles.h"
#include "ThumbnailPixels.h"
#include "controls/PathElider.h"
#include "core/PictureList.h"
#include "imaging/BmpWriter.h"
#include "imaging/MakeThumbnail.h"
#include "ui/PictureListDelegate.h"
#include "ui/PictureListView.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>

using namespace ThumbnailPixels;

namespace {

// A list on screen whose thumbnails are made by MakeThumbnail, counting the calls per file.
struct ShownList
{
    // Declared before the view, so the view is destroyed first, while the entries it displays
    // still exist.
    PictureList pictures;
    PictureListView list;
    // Filled by the maker, which runs on the delegate's worker thread, so read it at moments when
    // no thumbnail is being made.
    QHash<QString, int> calls;

    // The height is an exact multiple of the entry height, so visibleRows entries fit with no
    // partly visible one that would ask for an extra thumbnail.
    ShownList(int width, int visibleRows)
    {
        list.setPictures(&pictures);
        list.setFrameShape(QFrame::NoFrame);
        // No focus rectangle over the pixels under test (the focus rectangle has a test of its own).
        list.setFocusPolicy(Qt::NoFocus);
        // With no pause after scrolling, display() does not have to wait for one before thumbnails
        // are made.
        list.delegate()->setScrollPause(0);
        list.resize(width, visibleRows * PictureListDelegate::ItemHeight);
        list.delegate()->setThumbnailMaker([this](const QString& file, Bitmap& thumbnail, int size) {
            ++calls[file];
            MakeThumbnail(file, thumbnail, size);
        });
    }
    // Waiting for exposure matters because a hidden list makes no thumbnails.
    bool show()
    {
        list.show();
        return QTest::qWaitForWindowExposed(&list);
    }
    // Draws what is visible and waits for the queued thumbnails; false if they never come.
    bool display()
    {
        // repaint() paints at once, so the requests are queued before settle() looks. With
        // update() the queue could still be empty and the wait would end too early.
        list.viewport()->repaint();
        return settle();
    }
    bool settle()
    {
        // qWaitFor keeps the event loop running, which the finished thumbnails need in order to
        // arrive.
        return QTest::qWaitFor([this] { return !list.delegate()->hasPendingThumbnails(); }, 20000);
    }
    // The same format as ReferenceText uses, because comparing two QImages also compares their
    // formats.
    QImage shot() { return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    int totalCalls() const
    {
        int total = 0;
        for (int n : calls)
            total += n;
        return total;
    }
    // Rows are listed in rising order, whatever order their thumbnails were made in.
    QList<int> rowsWithThumbnails() const
    {
        QList<int> rows;
        for (int row = 0; row < pictures.count(); ++row) {
            if (pictures.hasThumbnail(row))
                rows.append(row);
        }
        return rows;
    }
};

// The text as a list entry shows it, drawn independently: opaque on the brush, top-left at (0, 0).
QImage ReferenceText(const QFont& font, const QString& text, QRgb brush, QRgb pen)
{
    const QFontMetrics metrics(font);
    // The width is at least 1, since an empty text would otherwise give a null image that cannot
    // be painted on.
    QImage image(qMax(1, metrics.horizontalAdvance(text)), metrics.height(), QImage::Format_RGB32);
    // The background is filled before the text is drawn so that smoothed glyph edges blend with
    // the same colour as in the list.
    image.fill(brush);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(pen));
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}

// True when some pixel of the image has the pen's colour: the text is really there.
bool Inked(const QImage& image, QRgb pen)
{
    // The match is exact, so at least one pixel must be fully covered by the pen; blended edge
    // pixels do not count.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Rgb(image, x, y) == pen)
                return true;
    return false;
}

} // namespace

// Drawing the picture list's entries, making their thumbnails and keeping them for the entries' lifetime.
class tst_ListDrawing : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests of this class, so files written by one test or data row are still there
    // for the next.
    QTemporaryDir m_dir;

    QString WriteJpeg(const QString& name, int width, int height)
    {
        // The namespace has to be named here: the member function hides the helper of the same
        // name and would call itself.
        return ThumbnailPixels::WriteJpeg(m_dir, name, width, height);
    }
    QString WriteBmp(const QString& name, int width, int height)
    {
        return ThumbnailPixels::WriteBmp(m_dir, name, width, height);
    }
private Q_SLOTS:
    // A failure here stops the run before tests that would write into an invalid directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void pictureWithoutPixelsGivesEmptyThumbnail()
    {
        // The file exists but has zero bytes, which is treated differently from a missing file: no
        // marker is drawn for it.
        const QString path = writeTestFileIn(m_dir, QStringLiteral("empty.bmp"), QByteArray());
        QVERIFY(QFile::exists(path));
        Bitmap thumbnail;
        // The bitmap starts with a size, so finding it empty afterwards proves that MakeThumbnail
        // cleared it.
        QVERIFY(thumbnail.SetSize(56, 56));
        MakeThumbnail(path, thumbnail, 56);
        QVERIFY(thumbnail.IsEmpty());

        // In the list: nothing in the square, the texts still drawn.
        ShownList shown(181, 1);
        shown.pictures.append(path);
        QVERIFY(shown.show());
        QVERIFY(shown.display());
        // The empty result is stored too and counts as the entry's thumbnail.
        QVERIFY(shown.pictures.hasThumbnail(0));
        const QImage shot = shown.shot();
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                QCOMPARE(Rgb(shot, x, y), Plain(QPalette::Button));
        const QImage name = ReferenceText(shown.list.font(), QStringLiteral("empty.bmp"), Plain(QPalette::Button),
                                          Plain(QPalette::WindowText));
        // The texts start at x = 60 + 2 = 62, right of the square. The name's top is 2 below the
        // middle of the entry, 30 + 2 = 32.
        QCOMPARE(shot.copy(62, 32, name.width(), name.height()), name);
    }

    // Where the thumbnail lands in an entry of the worked size (0, 0, 181, 60).
    void thumbnailPlacement_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("box");
        // The longer side becomes 56 and the result is centred in the 60-pixel square. For
        // 1024x768 the height is 768 * 56 / 1024 = 42 and the top is (60 - 42) / 2 = 9; for
        // 4000x1000 they are 14 and 23.
        QTest::newRow("1024x768") << "land.jpg" << QSize(1024, 768) << QRect(2, 9, 56, 42);
        QTest::newRow("768x1024") << "port.jpg" << QSize(768, 1024) << QRect(9, 2, 42, 56);
        QTest::newRow("4000x1000") << "wide.jpg" << QSize(4000, 1000) << QRect(2, 23, 56, 14);
        QTest::newRow("1000x4000") << "tall.jpg" << QSize(1000, 4000) << QRect(23, 2, 14, 56);
        QTest::newRow("500x500") << "square.bmp" << QSize(500, 500) << QRect(2, 2, 56, 56);
    }
    void thumbnailPlacement()
    {
        QFETCH(QString, name);
        QFETCH(QSize, picture);
        QFETCH(QRect, box);
        const QString path = name.endsWith(QLatin1String(".bmp")) ? WriteBmp(name, picture.width(), picture.height())
                                                                  : WriteJpeg(name, picture.width(), picture.height());
        QVERIFY(!path.isEmpty());

        ShownList shown(181, 1);
        shown.pictures.append(path);
        QVERIFY(shown.show());
        // The pixel positions below are viewport coordinates and match the entry's own because it
        // starts at (0, 0).
        QCOMPARE(shown.list.visualRect(shown.pictures.index(0)), QRect(0, 0, 181, 60));
        QVERIFY(shown.display());
        const QImage shot = shown.shot();
        // Bitmaps keep their colours exactly, while JPEG compression shifts them slightly.
        const int tolerance = name.endsWith(QLatin1String(".bmp")) ? 0 : 12;

        // The black outline on the box's border pixels, the list's colour just outside it.
        for (int x = box.left(); x <= box.right(); ++x) {
            // QRect's right() and bottom() are the last pixels inside: a box at x = 2 with width
            // 56 ends at 57, so + 1 is the first pixel outside.
            QCOMPARE(Rgb(shot, x, box.top()), 0u);
            QCOMPARE(Rgb(shot, x, box.bottom()), 0u);
            QCOMPARE(Rgb(shot, x, box.top() - 1), Plain(QPalette::Button));
            QCOMPARE(Rgb(shot, x, box.bottom() + 1), Plain(QPalette::Button));
        }
        for (int y = box.top(); y <= box.bottom(); ++y) {
            QCOMPARE(Rgb(shot, box.left(), y), 0u);
            QCOMPARE(Rgb(shot, box.right(), y), 0u);
            QCOMPARE(Rgb(shot, box.left() - 1, y), Plain(QPalette::Button));
            QCOMPARE(Rgb(shot, box.right() + 1, y), Plain(QPalette::Button));
        }
        // The samples lie a quarter of the width in from either side, away from the outline and
        // from the colour change in the middle. For a box from 2 to 57 they are at x = 16 and x =
        // 43.
        QVERIFY(Near(Rgb(shot, box.left() + box.width() / 4, box.center().y()), ColourA, tolerance));
        QVERIFY(Near(Rgb(shot, box.right() - box.width() / 4, box.center().y()), ColourB, tolerance));
    }

    // The worked entry: texts at their exact places, the folder shortened to Right - h - 2 = 119 pixels.
    void textPlacement_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("plain") << false;
        QTest::newRow("selected") << true;
    }
    void textPlacement()
    {
        QFETCH(bool, selected);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Photos/2003/Vacances")));
        // The folder keeps its closing slash, as it is both the prefix of the path and the text
        // given to the elider.
        const QString folder = m_dir.filePath(QStringLiteral("Photos/2003/Vacances/"));
        const QString path = folder + QStringLiteral("plage.jpg");
        QVERIFY(writeTestFile(path, JpegTestFiles::Encode(TwoColours(1024, 768))));

        ShownList shown(181, 1);
        shown.pictures.append(path);
        QVERIFY(shown.show());
        shown.list.setSelectionMode(QAbstractItemView::SingleSelection);
        shown.list.setRowSelected(0, selected);
        QVERIFY(shown.display());
        const QImage shot = shown.shot();

        const QRgb brush = Plain(selected ? QPalette::Highlight : QPalette::Button);
        const QRgb pen = Plain(selected ? QPalette::HighlightedText : QPalette::WindowText);
        // If the palette used one colour for both, the selected case would pass without showing
        // anything.
        if (selected)
            QVERIFY(brush != Plain(QPalette::Button));
        const QFont font = shown.list.font();
        const QFontMetrics metrics(font);
        const QString shortFolder = PathElider::elideFolders(folder, metrics, 119);
        // Makes sure the folder really was too long, so that the shortened text is what gets
        // compared.
        QVERIFY(shortFolder != folder);

        const QImage name = ReferenceText(font, QStringLiteral("plage.jpg"), brush, pen);
        const QImage folderText = ReferenceText(font, shortFolder, brush, pen);
        // Two blank images would also be equal, so the reference texts must contain ink before the
        // comparison means anything.
        QVERIFY(Inked(name, pen) && Inked(folderText, pen));
        QCOMPARE(shot.copy(62, 32, name.width(), name.height()), name);
        // The folder line ends just above y = 28, so its top depends on the font: with a height of
        // 15 it would cover rows 13 to 27.
        QCOMPARE(shot.copy(62, 28 - metrics.height(), folderText.width(), folderText.height()), folderText);
        // Between the two lines, and right of the texts, only the brush.
        for (int y = 28; y < 32; ++y)
            for (int x = 60; x < 181; ++x)
                QCOMPARE(Rgb(shot, x, y), brush);
        // One pixel in the right margin and one in the corner show that the brush covers the whole
        // entry, including the area around the thumbnail.
        QCOMPARE(Rgb(shot, 180, 5), brush);
        QCOMPARE(Rgb(shot, 0, 0), brush);
        // The thumbnail is not tinted by the selection.
        QCOMPARE(Rgb(shot, 2, 9), 0u);
        // The box spans x = 2 to 57, so x = 10 lies in its left half, inside the outline.
        QVERIFY(Near(Rgb(shot, 10, 30), ColourA));
    }

    void focusRectangle()
    {
        PictureList pictures;
        pictures.append(m_dir.filePath(QStringLiteral("nothing.jpg")));
        PictureListView list;
        list.setPictures(&pictures);
        // Calling the delegate on an image gives full control over the focus state without a
        // visible, focused window. The canvas is not filled beforehand, so the expected background
        // has to come from paint().
        QImage canvas(181, 60, QImage::Format_RGB32);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 181, 60);
        option.font = list.font();
        const QModelIndex index = list.model()->index(0, 0);
        const QRgb brush = Plain(QPalette::Button);
        // Flips the three colour channels and leaves the bits above them alone.
        const QRgb inverted = brush ^ 0xFFFFFFu;

        option.state = QStyle::State_Enabled;
        {
            // The block ends the painter before the canvas is read.
            QPainter painter(&canvas);
            list.delegate()->paint(&painter, option, index);
        }
        QCOMPARE(Rgb(canvas, 0, 0), brush);
        QCOMPARE(Rgb(canvas, 180, 59), brush);

        option.state = QStyle::State_Enabled | QStyle::State_HasFocus;
        {
            QPainter painter(&canvas);
            list.delegate()->paint(&painter, option, index);
        }
        // Every other pixel of the border inverted, the inside untouched.
        QCOMPARE(Rgb(canvas, 0, 0), inverted);
        // The inverted border pixels are those where x + y is even: (0, 0), (180, 0), (180, 2) and
        // (0, 2), but not (1, 0) or (180, 1). The point (1, 1) also has an even sum, yet lies
        // inside the border and stays as it was.
        QCOMPARE(Rgb(canvas, 1, 0), brush);
        QCOMPARE(Rgb(canvas, 180, 0), inverted);
        QCOMPARE(Rgb(canvas, 180, 1), brush);
        QCOMPARE(Rgb(canvas, 180, 2), inverted);
        QCOMPARE(Rgb(canvas, 0, 2), inverted);
        QCOMPARE(Rgb(canvas, 1, 1), brush);
        QCOMPARE(Rgb(canvas, 100, 5), brush);
    }

    // A file that cannot be loaded gets the marker in the box, once: restoring the file brings no picture.
    void missingFileIsNotRetried()
    {
        const QString path = m_dir.filePath(QStringLiteral("later.jpg"));
        // Makes sure the file is missing even if something left it in the shared directory.
        QFile::remove(path);
        ShownList shown(181, 1);
        shown.pictures.append(path);
        QVERIFY(shown.show());
        QVERIFY(shown.display());
        QCOMPARE(shown.calls.value(path), 1);
        // With no picture to give proportions, the marker takes the full 56-pixel box at (2, 2).
        VerifyBrokenMarker(shown.shot(), 2, 2, 56);

        QVERIFY(!WriteJpeg(QStringLiteral("later.jpg"), 64, 48).isEmpty());
        shown.list.viewport()->update();
        QVERIFY(shown.display());
        // The count of 1 shows that the failed attempt is remembered; another call would now find
        // a readable picture.
        QCOMPARE(shown.calls.value(path), 1);
        VerifyBrokenMarker(shown.shot(), 2, 2, 56);
    }

    // A picture deleted after its thumbnail was made keeps showing it.
    void thumbnailOutlivesItsFile()
    {
        const QString path = WriteBmp(QStringLiteral("gone.bmp"), 40, 40);
        ShownList shown(181, 1);
        shown.pictures.append(path);
        QVERIFY(shown.show());
        QVERIFY(shown.display());
        QVERIFY(QFile::remove(path));
        QVERIFY(shown.display());
        QCOMPARE(shown.calls.value(path), 1);
        // The 40x40 picture is enlarged to the 56-pixel box, so x = 2 + 14 is a quarter of the way
        // in, in the first colour. The mask removes the alpha bits, which Rgb does not return.
        QCOMPARE(Rgb(shown.shot(), 2 + 14, 30), ColourA & 0xFFFFFFu);
    }

    // Thumbnails are made when their entries are first displayed, once, outside the paint.
    void thumbnailsFollowTheDisplay()
    {
        const QString picture = WriteJpeg(QStringLiteral("small.jpg"), 64, 48);
        QVERIFY(!picture.isEmpty());
        ShownList shown(181, 3);
        QStringList paths;
        for (int i = 0; i < 20; ++i) {
            const QString path = m_dir.filePath(QStringLiteral("entry%1.jpg").arg(i));
            // QFile::copy refuses to overwrite, so a leftover file would make it fail.
            QFile::remove(path);
            QVERIFY(QFile::copy(picture, path));
            paths.append(path);
        }
        shown.pictures.append(paths);
        // Taken before the list is shown, so later differences count this list's thumbnails alone.
        const int before = PictureList::liveThumbnails();
        QVERIFY(shown.show());

        // The paint only asks; the thumbnails come on the next turns of the event loop.
        shown.list.viewport()->repaint();
        QVERIFY(shown.list.delegate()->hasPendingThumbnails());
        // No event has been processed since the repaint, so the maker cannot have been called if
        // painting merely queues requests.
        QCOMPARE(shown.totalCalls(), 0);
        QVERIFY(shown.settle());
        QCOMPARE(shown.rowsWithThumbnails(), QList<int>({0, 1, 2}));
        QCOMPARE(PictureList::liveThumbnails(), before + 3);

        shown.list.scrollTo(shown.pictures.index(10), QAbstractItemView::PositionAtTop);
        QVERIFY(shown.display());
        // Rows 3 to 9 were jumped over without being painted, so they have no thumbnails.
        QCOMPARE(shown.rowsWithThumbnails(), QList<int>({0, 1, 2, 10, 11, 12}));

        // Entries scrolled away before their turn wait until they are shown again.
        shown.list.scrollTo(shown.pictures.index(14), QAbstractItemView::PositionAtTop);
        // This repaint queues rows 14 to 16. The next scroll comes before the event loop runs, so
        // they are out of sight when their turn arrives and are passed over.
        shown.list.viewport()->repaint();
        shown.list.scrollTo(shown.pictures.index(17), QAbstractItemView::PositionAtTop);
        QVERIFY(shown.display());
        QCOMPARE(shown.rowsWithThumbnails(), QList<int>({0, 1, 2, 10, 11, 12, 17, 18, 19}));

        // Back at the top: nothing is made again.
        shown.list.scrollTo(shown.pictures.index(0), QAbstractItemView::PositionAtTop);
        QVERIFY(shown.display());
        // Three screens of three entries were completed: 0-2, 10-12 and 17-19.
        QCOMPARE(shown.totalCalls(), 9);
        for (const auto& [file, count] : shown.calls.asKeyValueRange())
            QVERIFY2(count == 1, qPrintable(file));
        QCOMPARE(PictureList::liveThumbnails(), before + 9);

        // While the list scrolls, thumbnail making waits until the scrolling pauses.
        shown.list.delegate()->setScrollPause(600000);
        shown.list.scrollTo(shown.pictures.index(3), QAbstractItemView::PositionAtTop);
        shown.list.viewport()->repaint();
        // Gives queued work many chances to run, so the unchanged count is not just a matter of
        // the event loop standing still.
        for (int turn = 0; turn < 100; ++turn)
            QCoreApplication::processEvents();
        QVERIFY(shown.list.delegate()->hasPendingThumbnails());
        QCOMPARE(shown.totalCalls(), 9);
        shown.list.delegate()->setScrollPause(0);
        // A new scroll makes the zero pause take effect. Rows 4 to 6 are visible now, so row 3,
        // asked for during the long pause, stays without a thumbnail.
        shown.list.scrollTo(shown.pictures.index(4), QAbstractItemView::PositionAtTop);
        QVERIFY(shown.display());
        QCOMPARE(shown.rowsWithThumbnails(), QList<int>({0, 1, 2, 4, 5, 6, 10, 11, 12, 17, 18, 19}));
        // The 9 from before plus rows 4, 5 and 6.
        QCOMPARE(shown.totalCalls(), 12);

        // A hidden list makes nothing.
        shown.list.scrollTo(shown.pictures.index(14), QAbstractItemView::PositionAtTop);
        shown.list.viewport()->repaint();
        // Rows 14 to 16 are queued when the list is hidden. Their requests must be discarded, not
        // kept, or settle() would run into its time limit.
        shown.list.hide();
        QVERIFY(shown.settle());
        QCOMPARE(shown.totalCalls(), 12);
    }

    // The thumbnail is made off the user-interface thread, which keeps drawing meanwhile; a result whose entry
    // was deleted or whose thumbnails were freed in the meantime is dropped.
    void thumbnailsAreMadeOnAWorker_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << QString();
        QTest::newRow("entry deleted") << QStringLiteral("delete");
        QTest::newRow("entry moved") << QStringLiteral("move");
        QTest::newRow("thumbnails freed") << QStringLiteral("free");
    }
    void thumbnailsAreMadeOnAWorker()
    {
        QFETCH(QString, meanwhile);
        const QString first = WriteBmp(QStringLiteral("worker0.bmp"), 40, 40);
        const QString second = WriteBmp(QStringLiteral("worker1.bmp"), 40, 20);
        ShownList shown(181, 3);
        // started tells the test that the maker is running; release holds the maker there until
        // the test has changed the list.
        QSemaphore started;
        QSemaphore release;
        QList<Qt::HANDLE> threads;
        shown.list.delegate()->setThumbnailMaker([&](const QString& file, Bitmap& thumbnail, int size) {
            // Appended on the worker and read by the test after settle(), when no maker is running
            // any more.
            threads.append(QThread::currentThreadId());
            started.release();
            release.acquire();
            MakeThumbnail(file, thumbnail, size);
        });
        shown.pictures.append({first, second});
        const int before = PictureList::liveThumbnails();
        QVERIFY(shown.show());
        shown.list.viewport()->repaint();
        // One permit means that the first maker call has begun and is now blocked on release.
        QVERIFY(QTest::qWaitFor([&] { return started.available() == 1; }, 20000));

        // The first thumbnail is held on the worker: the list still paints, and both entries still wait.
        QVERIFY(shown.list.delegate()->hasPendingThumbnails());
        shown.list.viewport()->repaint();
        QCOMPARE(shown.rowsWithThumbnails(), QList<int>());
        if (meanwhile == QLatin1String("delete"))
            shown.pictures.remove(0);
        else if (meanwhile == QLatin1String("move"))
            shown.pictures.move(0, 1);
        else if (meanwhile == QLatin1String("free"))
            shown.list.freeThumbnails();
        // Ten permits are more than the three calls the longest case makes, so no later call
        // blocks.
        release.release(10);
        QVERIFY(shown.settle());
        // Gives an entry whose thumbnail was dropped a chance to ask again; for the others this
        // paint changes nothing.
        shown.list.viewport()->repaint();
        QVERIFY(shown.settle());

        for (Qt::HANDLE thread : threads)
            QVERIFY(thread != QThread::currentThreadId());
        // Keyed by path, because the move case changes which row an entry stands in.
        QHash<QString, bool> made;
        for (int row = 0; row < shown.pictures.count(); ++row)
            made[shown.pictures.path(row)] = shown.pictures.hasThumbnail(row);
        if (meanwhile == QLatin1String("delete")) {
            QCOMPARE(made, (QHash<QString, bool>{{second, true}}));
            // The deleted entry's thumbnail was already in the making, so its call still counts
            // although the result was thrown away.
            QCOMPARE(threads.size(), 2);
        } else if (meanwhile == QLatin1String("free")) {
            // The freed entry asks again when it is drawn next, and gets its thumbnail then.
            QCOMPARE(made, (QHash<QString, bool>{{first, true}, {second, true}}));
            // Two calls for the first entry, whose first result was dropped, and one for the
            // second.
            QCOMPARE(threads.size(), 3);
        } else {
            QCOMPARE(made, (QHash<QString, bool>{{first, true}, {second, true}}));
            QCOMPARE(threads.size(), 2);
            // After the move the first file stands in row 1. Its square 40x40 picture gives 56x56,
            // which the 40x20 one would not, so a thumbnail delivered to the wrong entry is
            // noticed.
            const int row = shown.pictures.path(0) == first ? 0 : 1;
            const Bitmap* thumbnail = shown.pictures.thumbnail(row);
            QCOMPARE(QSize(thumbnail->Width(), thumbnail->Height()), QSize(56, 56));
        }
        // The live count equals the number of entries with a thumbnail, so dropped results were
        // destroyed and not leaked.
        QCOMPARE(PictureList::liveThumbnails(), before + int(std::count(made.cbegin(), made.cend(), true)));
    }

    // Destroying the list while a thumbnail is being made waits for it and gives it to no one.
    void listDestroyedWhileMaking()
    {
        const QString path = WriteBmp(QStringLiteral("late.bmp"), 40, 40);
        const int before = PictureList::liveThumbnails();
        // The semaphores live outside the block because the maker may still use them while the
        // list is being destroyed.
        QSemaphore started;
        QSemaphore release;
        {
            ShownList shown(181, 1);
            shown.list.delegate()->setThumbnailMaker([&](const QString& file, Bitmap& thumbnail, int size) {
                started.release();
                release.acquire();
                MakeThumbnail(file, thumbnail, size);
            });
            shown.pictures.append(path);
            QVERIFY(shown.show());
            shown.list.viewport()->repaint();
            QVERIFY(QTest::qWaitFor([&] { return started.available() == 1; }, 20000));
            // This has to come before the block ends: the list's destruction waits for the maker,
            // which would otherwise stay blocked for good.
            release.release();
        }
        // Runs anything the worker may have queued for the destroyed list, so a late delivery
        // would show up here.
        QCoreApplication::processEvents();
        QCOMPARE(PictureList::liveThumbnails(), before);
    }

    // Moving, deleting and re-selecting entries through the main window's list editing.
    void thumbnailsStayWithTheirEntries()
    {
        AppFixture app;
        const QString picture = WriteBmp(QStringLiteral("entry.bmp"), 30, 20);
        for (int i = 0; i < 8; ++i) {
            const QString path = app.path(QStringLiteral("e%1.bmp").arg(i));
            QVERIFY(QFile::copy(picture, path));
            // The paths are handed to the scripted dialog, so addPictures() below adds them the
            // way a user's choice would.
            app.prompts.filesToChoose.append(path);
        }
        const int before = PictureList::liveThumbnails();
        {
            // The block destroys the window before the final count, which must return to the
            // starting value.
            ProgramWindow form(app.context());
            PictureListView* list = parts(form).pictureList;
            PictureList& pictures = form.pictures();
            list->delegate()->setScrollPause(0);
            QHash<QString, int> calls;
            list->delegate()->setThumbnailMaker([&calls](const QString& file, Bitmap& thumbnail, int size) {
                ++calls[file];
                MakeThumbnail(file, thumbnail, size);
            });
            form.addPictures();
            QCOMPARE(pictures.count(), 8);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            list->scrollTo(pictures.index(0), QAbstractItemView::PositionAtTop);
            list->viewport()->repaint();
            QVERIFY(QTest::qWaitFor([list] { return !list->delegate()->hasPendingThumbnails(); }, 20000));
            const int made = int(calls.size());
            // How many entries are visible depends on the window's layout, but the steps below
            // need thumbnails in the first three rows.
            QVERIFY(made >= 3);
            QCOMPARE(PictureList::liveThumbnails(), before + made);

            // Dragging entry 0 onto entry 2 moves its thumbnail, the same object, which is not made again.
            const Bitmap* moved = pictures.thumbnail(0);
            const QString movedPath = pictures.path(0);
            form.selectRow(0);
            form.moveDraggedEntries(2);
            QCOMPARE(pictures.path(2), movedPath);
            // Comparing pointers shows that the bitmap itself moved with the entry; an equal copy
            // would not pass.
            QCOMPARE(pictures.thumbnail(2), moved);
            list->viewport()->repaint();
            QVERIFY(QTest::qWaitFor([list] { return !list->delegate()->hasPendingThumbnails(); }, 20000));
            QCOMPARE(calls.value(movedPath), 1);

            // Changing the selection mode keeps every thumbnail.
            QList<const Bitmap*> kept;
            // Rows that were not displayed contribute null pointers, which must stay null as well.
            for (int row = 0; row < pictures.count(); ++row)
                kept.append(pictures.thumbnail(row));
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            for (int row = 0; row < pictures.count(); ++row)
                QCOMPARE(pictures.thumbnail(row), kept.at(row));

            // The Delete key frees the current entry's thumbnail; "Supprimer" those of the selected entries.
            QVERIFY(pictures.hasThumbnail(0) && pictures.hasThumbnail(1) && pictures.hasThumbnail(2));
            // No events are processed from here to the last count, so no newly visible entry can
            // gain a thumbnail and disturb the arithmetic.
            const int live = PictureList::liveThumbnails();
            form.selectRow(1);
            form.listKeyPressed(Qt::Key_Delete);
            QCOMPARE(PictureList::liveThumbnails(), live - 1);
            list->clearSelection();
            // After the first deletion, rows 0 and 1 are the former rows 0 and 2, both with
            // thumbnails. Removing them gives live - 1 - 2 = live - 3.
            list->setRowSelected(0, true);
            list->setRowSelected(1, true);
            const Bitmap* third = pictures.thumbnail(2);
            form.deleteSelection();
            QCOMPARE(PictureList::liveThumbnails(), live - 3);
            // With the two rows above it gone, the former row 2 is row 0 and still holds the same
            // pointer.
            QCOMPARE(pictures.thumbnail(0), third);
        }
        QCOMPARE(PictureList::liveThumbnails(), before);
    }

    // Closing with 100 entries of which 10 have thumbnails frees exactly those 10; the entries stay.
    void freeThumbnailsFreesEveryOne()
    {
        AppFixture app;
        // The list is loaded from settings whose keys count from 1, while rows count from 0. The
        // files need not exist because the window is not shown.
        QByteArray ini = "[FileList]\n";
        for (int i = 1; i <= 100; ++i)
            ini += QByteArray::number(i) + "=/p/" + QByteArray::number(i) + ".jpg\n";
        app.writeIni(ini);
        const int before = PictureList::liveThumbnails();
        auto form = std::make_unique<ProgramWindow>(app.context());
        PictureList& pictures = form->pictures();
        QCOMPARE(pictures.count(), 100);
        // Rows 0, 10, and so on up to 90 make ten thumbnails, set by hand without the worker.
        for (int row = 0; row < 100; row += 10) {
            auto thumbnail = std::make_unique<Bitmap>();
            thumbnail->SetSize(56, 56);
            // Ownership passes to the list, so the bitmap is freed through the list from here on.
            pictures.setThumbnail(row, std::move(thumbnail));
        }
        QCOMPARE(PictureList::liveThumbnails(), before + 10);
        form->freeThumbnails();
        QCOMPARE(PictureList::liveThumbnails(), before);
        QCOMPARE(pictures.count(), 100);
        for (int row = 0; row < 100; ++row)
            QVERIFY(!pictures.hasThumbnail(row));
        // A second call finds nothing to free and must leave the count where it was.
        form->freeThumbnails();
        QCOMPARE(PictureList::liveThumbnails(), before);

        // An empty bitmap counts as a live thumbnail too. It is set after the explicit freeing, so
        // the window's destruction has to release it.
        pictures.setThumbnail(5, std::make_unique<Bitmap>());
        QCOMPARE(PictureList::liveThumbnails(), before + 1);
        // The pictures reference belongs to the window and must not be used after this.
        form.reset();
        QCOMPARE(PictureList::liveThumbnails(), before);
    }
};

QTEST_MAIN(tst_ListDrawing)
#include "tst_ListDrawing.moc"
