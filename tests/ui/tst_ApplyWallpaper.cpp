/*
 * Runs applyWallpaper on a real ProgramWindow and judges the result by the bitmap file left behind
 * and by the paths the fixture's installer has recorded. Each test builds its own AppFixture and
 * window, so the recorded installations start empty, while the source pictures share one temporary
 * directory. Expected pixels come from WallpaperComposer::Compose with the same picture and screen
 * size, so it is the way from picture to file and installer that is checked here, not the
 * composition itself.
 */
#include "AppFixture.h"
#include "JpegTestFiles.h"
#include "ProgramWindow.h"
#include "RecordingWallpaperInstaller.h"
#include "TestFiles.h"
#include "app/Application.h"
#include "controls/SlidePanel.h"
#include "core/PictureList.h"
#include "core/RotationScheduler.h"
#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"
#include "imaging/WallpaperComposer.h"
#include "ui/SlideShowWindow.h"

#include <QTest>
#include <QtEndian>

// A picture applied from the main window: the file it becomes and its installation, or the viewer's picture
// while the viewer is open; a failure changes nothing.
class tst_ApplyWallpaper : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString writeFile(const QString& name, const QByteArray& bytes) { return writeTestFileIn(m_dir, name, bytes); }
    // The dimensions are part of the name, so pictures of different sizes do not overwrite each
    // other: 300 by 200 becomes bright-300x200.jpg.
    QString brightJpeg(int width, int height)
    {
        return writeFile(QStringLiteral("bright-%1x%2.jpg").arg(width).arg(height),
                         JpegTestFiles::BrightJpeg(width, height));
    }
    QString failingJpeg() { return writeFile(QStringLiteral("badscan.jpg"), JpegTestFiles::FailingScanJpeg()); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void applyWritesAndInstalls()
    {
        AppFixture app;
        ProgramWindow form(app.recordingContext(), ProgramWindow::Viewer::SlideShow);
        const QString picture = brightJpeg(300, 200);

        form.applyWallpaper(picture);
        const QString file = app.path(QStringLiteral("Wall.bmp"));
        QCOMPARE(form.wallpaperFileName(), file);
        QCOMPARE(app.installer.installed(), QStringList{file});
        Bitmap written;
        QVERIFY(BmpReader::LoadFromFile(file, written));
        QCOMPARE(written.Format(), PixelFormat::Bits32);
        QCOMPARE(written.Image(), WallpaperComposer::Compose(picture, ProgramWindow::screenSize()));
        // Bottom-up, 32 bits per pixel, 14 + 40 bytes of headers.
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray header = raw.read(54);
        QCOMPARE(header.left(2), QByteArray("BM"));
        // The height follows the 14-byte file header and two 4-byte fields, the header size and
        // the width: 14 + 4 + 4 = 22. It is compared as a signed number because a top-down bitmap
        // stores a negative height, which would fail here.
        QCOMPARE(qFromLittleEndian<qint32>(header.constData() + 22), ProgramWindow::screenSize().height());
        QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 28), quint16(32));
    }

    void openViewerShowsThePicture()
    {
        AppFixture app;
        ProgramWindow form(app.recordingContext(), ProgramWindow::Viewer::SlideShow);
        SlideShowWindow& viewer = *form.viewer();
        viewer.show();
        const QString picture = brightJpeg(40, 30);
        form.applyWallpaper(picture);
        // The viewer shows it; the wallpaper and its file stay as they were.
        QCOMPARE(viewer.slidePanel->Filename(), picture);
        QVERIFY(app.installer.installed().isEmpty());
        // Nothing was applied in this window before, so the target must not exist at all, not even
        // as an empty file.
        QVERIFY(!QFile::exists(form.wallpaperFileName()));
        // Closed on the list's entry, that picture becomes the wallpaper.
        form.pictures().append(picture);
        form.selectRow(0);
        // There is no second call of applyWallpaper: the one installation counted next comes from
        // the selected entry and this close.
        viewer.close();
        QCOMPARE(app.installer.installed().size(), 1);
        QCOMPARE(form.rotation().currentIndex(), 0);
    }

    void failuresChangeNothing()
    {
        AppFixture app;
        ProgramWindow form(app.recordingContext(), ProgramWindow::Viewer::SlideShow);
        // One success first, so that the failures have an installation count and file contents
        // they could spoil.
        form.applyWallpaper(brightJpeg(30, 20));
        QCOMPARE(app.installer.installed().size(), 1);
        const QByteArray before = readTestFile(form.wallpaperFileName());
        form.applyWallpaper(m_dir.filePath(QStringLiteral("missing.jpg")));
        // The bytes are a valid JPEG, so it is the .gif name that has to cause the refusal.
        form.applyWallpaper(writeTestFileIn(m_dir, QStringLiteral("photo.gif"), JpegTestFiles::SyntheticJpeg(16, 16)));
        // Only the start-of-image marker and the first byte of the next marker; the length is
        // explicit and the data ends there.
        form.applyWallpaper(writeTestFileIn(m_dir, QStringLiteral("broken.jpg"), QByteArray("\xFF\xD8\xFF", 3)));
        form.applyWallpaper(failingJpeg());
        form.applyWallpaper(m_dir.path());
        QCOMPARE(app.installer.installed().size(), 1);
        QFile after(form.wallpaperFileName());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
        // An open QFile cannot be opened again, and reopening also starts reading at the beginning
        // of the new contents.
        after.close();

        // The next picture is written whole, nothing of the failed attempts left in it.
        const QString next = writeTestFileIn(m_dir, QStringLiteral("next.jpg"), JpegTestFiles::SyntheticJpeg(50, 90));
        form.applyWallpaper(next);
        QCOMPARE(app.installer.installed().size(), 2);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll() == BmpWriter::Encode32(WallpaperComposer::Compose(next, ProgramWindow::screenSize())));
    }
};

QTEST_MAIN(tst_ApplyWallpaper)
#include "tst_ApplyWallpaper.moc"
