#include "FakeMonitorLayoutSource.h"
#include "JpegTestFiles.h"
#include "PixelBlock.h"
#include "RecordingWallpaperInstaller.h"
#include "TestFiles.h"
#include "core/WallpaperPipeline.h"
#include "imaging/BmpWriter.h"
#include "imaging/WallpaperComposer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Notes every canvas it is handed: its pixel block (to tell a kept canvas from a new one) and a copy of it.
// usesCanvas chooses between an installer that shows the pixels itself and one that reads the file.
class CanvasProbe : public WallpaperInstaller
{
public:
    explicit CanvasProbe(bool usesCanvas) : m_usesCanvas(usesCanvas) {}

    void Install(const QString& bmpPath) override { files.append(bmpPath); }
    void InstallComposed(const QString& bmpPath, const QImage& canvas) override
    {
        files.append(bmpPath);
        blocks.append(PixelBlock(canvas));
        // A deep copy: keeping a shared one would make the pipeline's next compose detach into a new block.
        canvases.append(canvas.copy());
    }
    bool UsesCanvas() const override { return m_usesCanvas; }
    QString Name() const override { return QStringLiteral("probe"); }

    QStringList files;
    QList<qint64> blocks;
    QList<QImage> canvases;

private:
    bool m_usesCanvas;
};

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The wallpaper pipeline on its own: the canvases it keeps between applies, what it asks at each apply, and a
// file that cannot be written.
class tst_WallpaperPipeline : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString writeJpeg(const QString& name, int width, int height)
    {
        const QString path = m_dir.filePath(name);
        return writeTestFile(path, JpegTestFiles::SyntheticJpeg(width, height)) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Two pictures in a row on the same monitors: the canvas handed over the second time is the first one's
    // pixel block drawn again, holding the second picture.
    void keptCanvasIsReused_data()
    {
        QTest::addColumn<bool>("usesCanvas");
        QTest::addColumn<MonitorLayout>("layout");
        const MonitorLayout one = FakeMonitorLayoutSource::layout(QSize(160, 120), {QRect(0, 0, 160, 120)});
        const MonitorLayout two =
            FakeMonitorLayoutSource::layout(QSize(260, 120), {QRect(0, 0, 160, 120), QRect(160, 20, 100, 100)});
        QTest::newRow("file-reading installer, one monitor") << false << one;
        QTest::newRow("file-reading installer, two monitors") << false << two;
        QTest::newRow("canvas installer, one monitor") << true << one;
        QTest::newRow("canvas installer, two monitors") << true << two;
    }
    void keptCanvasIsReused()
    {
        QFETCH(bool, usesCanvas);
        QFETCH(MonitorLayout, layout);
        CanvasProbe installer(usesCanvas);
        FakeMonitorLayoutSource monitors;
        monitors.set(layout);
        const QString file = m_dir.filePath(QStringLiteral("reuse.bmp"));
        WallpaperPipeline pipeline(
            &installer, [&] { return file; }, [&] { return monitors.Current(); });

        const QString first = writeJpeg(QStringLiteral("first.jpg"), 400, 300);
        const QString second = writeJpeg(QStringLiteral("second.jpg"), 90, 200);
        QVERIFY(pipeline.apply(first));
        QVERIFY(pipeline.apply(second));
        QCOMPARE(installer.files, QStringList({file, file}));
        QCOMPARE(installer.blocks.size(), 2);
        QCOMPARE(installer.blocks.at(1), installer.blocks.at(0));

        // The file has the primary monitor's size; a canvas installer with two monitors gets the whole screen.
        const QImage primary = WallpaperComposer::Compose(second, layout.primary().size());
        QVERIFY(pipeline.finishWriting());
        QCOMPARE(FileBytes(file), BmpWriter::Encode32(primary));
        const bool wholeScreen = usesCanvas && layout.monitors.size() > 1;
        const QImage& handed = installer.canvases.at(1);
        QCOMPARE(handed.size(), wholeScreen ? layout.screen : layout.primary().size());
        QCOMPARE(handed.copy(layout.primary()), primary);
    }

    // The monitors and the file's path are asked at each apply, so that a change between two is followed.
    void monitorsAndFileAreAskedEachTime()
    {
        RecordingWallpaperInstaller installer;
        FakeMonitorLayoutSource monitors;
        monitors.set(FakeMonitorLayoutSource::layout(QSize(120, 90), {QRect(0, 0, 120, 90)}));
        QString file = m_dir.filePath(QStringLiteral("asked-1.bmp"));
        WallpaperPipeline pipeline(
            &installer, [&] { return file; }, [&] { return monitors.Current(); });
        const QString picture = writeJpeg(QStringLiteral("asked.jpg"), 64, 48);

        QVERIFY(pipeline.apply(picture));
        QCOMPARE(monitors.asked(), 1);
        monitors.set(FakeMonitorLayoutSource::layout(QSize(50, 100), {QRect(0, 0, 50, 100)}));
        file = m_dir.filePath(QStringLiteral("asked-2.bmp"));
        QVERIFY(pipeline.apply(picture));
        QCOMPARE(monitors.asked(), 2);
        QCOMPARE(installer.installed(), QStringList({m_dir.filePath(QStringLiteral("asked-1.bmp")), file}));
        QCOMPARE(FileBytes(file), BmpWriter::Encode32(WallpaperComposer::Compose(picture, QSize(50, 100))));
    }

    // A file that cannot be written reports false and installs nothing, whether the installer would have shown
    // the pixels before the file was in place or read the file after.
    void failedWriteInstallsNothing_data()
    {
        QTest::addColumn<bool>("usesCanvas");
        QTest::newRow("file-reading installer") << false;
        QTest::newRow("canvas installer") << true;
    }
    void failedWriteInstallsNothing()
    {
        QFETCH(bool, usesCanvas);
        CanvasProbe installer(usesCanvas);
        FakeMonitorLayoutSource monitors;
        monitors.set(FakeMonitorLayoutSource::layout(QSize(120, 90), {QRect(0, 0, 120, 90)}));
        const QString file = m_dir.filePath(QStringLiteral("no such folder/wall.bmp"));
        WallpaperPipeline pipeline(
            &installer, [&] { return file; }, [&] { return monitors.Current(); });

        QVERIFY(!pipeline.apply(writeJpeg(QStringLiteral("unwritten.jpg"), 64, 48)));
        QVERIFY(installer.files.isEmpty());
        QVERIFY(!QFile::exists(file));
    }

    // With a canvas installer an apply returns once the file's bytes are written and the picture handed over; the
    // file's commit is finished by the next apply, by finishWriting or by the pipeline's end, so each file is in
    // place in turn and no temporary file is left.
    void commitsFinishInOrder()
    {
        CanvasProbe installer(true);
        FakeMonitorLayoutSource monitors;
        monitors.set(FakeMonitorLayoutSource::layout(QSize(120, 90), {QRect(0, 0, 120, 90)}));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("wall.bmp"));
        const QString first = writeJpeg(QStringLiteral("order-1.jpg"), 64, 48);
        const QString second = writeJpeg(QStringLiteral("order-2.jpg"), 48, 64);
        const QString third = writeJpeg(QStringLiteral("order-3.jpg"), 90, 30);
        const auto bytesOf = [](const QString& picture) {
            return BmpWriter::Encode32(WallpaperComposer::Compose(picture, QSize(120, 90)));
        };
        {
            WallpaperPipeline pipeline(
                &installer, [&] { return file; }, [&] { return monitors.Current(); });
            QVERIFY(pipeline.finishWriting());
            QVERIFY(pipeline.apply(first));
            QVERIFY(pipeline.apply(second));
            const QByteArray meanwhile = FileBytes(file);
            QVERIFY(meanwhile == bytesOf(first) || meanwhile == bytesOf(second));
            QVERIFY(pipeline.finishWriting());
            QCOMPARE(FileBytes(file), bytesOf(second));
            QVERIFY(pipeline.finishWriting());
            QVERIFY(pipeline.apply(third));
        }
        QCOMPARE(FileBytes(file), bytesOf(third));
        QCOMPARE(installer.files.size(), 3);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("wall.bmp")});
    }

    // Without an installer the file is still written.
    void withoutInstallerTheFileIsWritten()
    {
        FakeMonitorLayoutSource monitors;
        monitors.set(FakeMonitorLayoutSource::layout(QSize(80, 60), {QRect(0, 0, 80, 60)}));
        const QString file = m_dir.filePath(QStringLiteral("alone.bmp"));
        WallpaperPipeline pipeline(
            nullptr, [&] { return file; }, [&] { return monitors.Current(); });
        const QString picture = writeJpeg(QStringLiteral("alone.jpg"), 40, 40);

        QVERIFY(pipeline.apply(picture));
        QCOMPARE(FileBytes(file), BmpWriter::Encode32(WallpaperComposer::Compose(picture, QSize(80, 60))));
    }
};

QTEST_GUILESS_MAIN(tst_WallpaperPipeline)
#include "tst_WallpaperPipeline.moc"
