#include "E2eProgram.h"
#include "JpegTestFiles.h"
#include "TestFiles.h"
#include "X11Grab.h"
#include "XvfbServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTest>
#include <QTimeZone>

#include <cstdlib>

// The screenshot of the main window that the package installs (data/screenshots/main-window.png), taken again
// from the real program on Xvfb: the window must still look like it. A fresh one is written into the build tree
// each run; when the look has changed on purpose, it replaces the one in data/.

namespace {

// The pictures sit in a folder of fixed name, as the window shows their paths: one run at a time.
const QString ScratchFolder = QStringLiteral("/tmp/quorvelle-screenshot");
const QString PictureFolder = ScratchFolder + QStringLiteral("/Images");

// A picture of its own for each entry, from the one synthetic photo.
QImage Variant(int index)
{
    QImage image = JpegTestFiles::SyntheticPhoto(800 - 60 * index, 600 - 20 * index);
    switch (index % 4) {
    case 1:
        return image.rgbSwapped();
    case 2:
        return image.mirrored(true, false);
    case 3: {
        image.invertPixels();
        return image;
    }
    default:
        return image;
    }
}

// The share of pixels that differ noticeably between two pictures of the same size.
double DifferingShare(const QImage& a, const QImage& b)
{
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 16 || std::abs(qGreen(p) - qGreen(q)) > 16 ||
                std::abs(qBlue(p) - qBlue(q)) > 16)
                ++differing;
        }
    }
    return double(differing) / (double(a.width()) * a.height());
}

} // namespace

class tst_Screenshot : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_x{QStringLiteral("1024x768x24")};

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), "Xvfb could not be started"); }

    void mainWindow()
    {
        QLockFile lock(QDir::tempPath() + QStringLiteral("/quorvelle-screenshot.lock"));
        QVERIFY2(lock.tryLock(300000), "another run holds the screenshot's picture folder");
        QDir(ScratchFolder).removeRecursively();
        QVERIFY(QDir().mkpath(PictureFolder));
        const QStringList names{QStringLiteral("Plage.jpg"), QStringLiteral("Montagne.jpg"),
                                QStringLiteral("Forêt en automne.jpg"), QStringLiteral("Port de pêche.jpg")};
        const QDateTime taken(QDate(2026, 6, 21), QTime(14, 30), QTimeZone::utc());
        QByteArray list;
        for (int i = 0; i < names.size(); ++i) {
            const QString path = PictureFolder + QLatin1Char('/') + names[i];
            QVERIFY(writeTestFile(path, JpegTestFiles::Encode(Variant(i))));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(taken, QFileDevice::FileModificationTime));
            list += QByteArray::number(i + 1) + '=' + path.toUtf8() + '\n';
        }

        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("quorvelle"));
        program.setEnv(QStringLiteral("TZ"), QStringLiteral("UTC"));
        QVERIFY(
            writeTestFile(program.path(QStringLiteral("quorvelle.ini")),
                          "[quorvelle]\nTop=0\nLeft=0\nWidth=600\nHeight=360\nSepar=230\nTime=300\nIndex=0\nActif=0\n"
                          "[FileList]\n" +
                              list));

        // Without a notification area the window shows at start.
        program.start(QStringLiteral("quorvelle"));
        QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Quorvelle$")).size(), 1, 20000);
        const QString window = program.visibleWindows(QStringLiteral("^Quorvelle$")).first();
        program.tool(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QStringLiteral("1000"), QStringLiteral("760")});
        // Thumbnails and preview are drawn once the window shows: wait until two grabs agree.
        QImage shot;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QImage first = X11Grab::drawable(m_x.display(), window.toUInt());
                QTest::qWait(500);
                shot = X11Grab::drawable(m_x.display(), window.toUInt());
                return !shot.isNull() && shot == first;
            },
            20000));
        QDir(ScratchFolder).removeRecursively();
        QCOMPARE(shot.size(), QSize(600, 360));

        const QString fresh = QStringLiteral(QUORVELLE_GENERATED_DIR "/screenshots/main-window.png");
        QVERIFY(QDir().mkpath(QFileInfo(fresh).path()));
        QVERIFY(shot.save(fresh));
        const QString shipped = QStringLiteral(QUORVELLE_DATA_DIR "/screenshots/main-window.png");
        const QImage expected(shipped);
        const QString advice =
            QStringLiteral("the main window no longer looks like %1: if the change is meant, copy %2 there")
                .arg(shipped, fresh);
        QVERIFY2(!expected.isNull() && expected.size() == shot.size(), qPrintable(advice));
        const double share = DifferingShare(expected.convertToFormat(QImage::Format_RGB32), shot);
        QVERIFY2(share <= 0.01,
                 qPrintable(QStringLiteral("%1 (%2 % of the pixels differ)").arg(advice).arg(share * 100)));
    }
};

QTEST_GUILESS_MAIN(tst_Screenshot)
#include "tst_Screenshot.moc"
