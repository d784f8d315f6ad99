#include "E2eProgram.h"
#include "JpegTestFiles.h"
#include "TestFiles.h"
#include "X11Grab.h"
#include "XvfbServer.h"
#include "imaging/BmpReader.h"
#include "imaging/WallpaperComposer.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

// A bare X server with several monitors made with RandR: each monitor's part of the root shows the picture
// fitted to that monitor, the rest is black, the file has the primary's size; a change of monitors or of the
// screen's size applies the picture again, with the rotation off.
class tst_MonitorsOnX11 : public QObject
{
    Q_OBJECT

private:
    // RandR's largest screen on Xvfb is the one it starts with.
    XvfbServer m_x{QStringLiteral("3200x1920x24")};

    struct Layout
    {
        QSize screen;
        QList<QRect> monitors; // the first is the primary
    };

    // A picture where every pixel differs from its neighbours, so that a wrong fit or offset shows.
    static QByteArray patternJpeg(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb((x * 3) & 0xff, (y * 5) & 0xff, ((x + 2 * y) * 7) & 0xff));
        }
        return JpegTestFiles::Encode(image);
    }

    static QString xrandr(const E2eProgram& program, const QStringList& args)
    {
        return program.tool(QStringLiteral("xrandr"), args);
    }

    // The pixmap the root's background is, as the program published it: 0 when there is none.
    static uint rootPixmapId(const E2eProgram& program)
    {
        const QString property =
            program.tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_XROOTPMAP_ID")});
        static const QRegularExpression id(QStringLiteral("pixmap id # (0x[0-9a-fA-F]+)"));
        const QRegularExpressionMatch match = id.match(property);
        bool ok = false;
        const uint pixmap = match.hasMatch() ? match.captured(1).toUInt(&ok, 16) : 0;
        return ok ? pixmap : 0;
    }
    static QImage rootPixmap(const E2eProgram& program, const QString& display)
    {
        const uint pixmap = rootPixmapId(program);
        return pixmap != 0 ? X11Grab::drawable(display, pixmap) : QImage();
    }

    static QSize fileSize(const QString& bmp)
    {
        Bitmap written;
        return BmpReader::LoadFromFile(bmp, written) ? written.Image().size() : QSize();
    }

    // Each monitor's part equals the picture fitted to its size; everything else is black.
    static bool showsLayout(const QImage& root, const Layout& layout, const QString& picture)
    {
        if (root.size() != layout.screen)
            return false;
        QImage rest = root.convertToFormat(QImage::Format_RGB32);
        for (const QRect& monitor : layout.monitors) {
            if (root.copy(monitor) != WallpaperComposer::Compose(picture, monitor.size()))
                return false;
        }
        for (const QRect& monitor : layout.monitors) {
            for (int y = monitor.top(); y <= monitor.bottom(); ++y) {
                for (int x = monitor.left(); x <= monitor.right(); ++x)
                    rest.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
        QImage black(layout.screen, QImage::Format_RGB32);
        black.fill(Qt::black);
        return rest == black;
    }

    // Starts the program on the layout with one picture, the rotation off, and has it apply the picture.
    void startOn(E2eProgram& program, const Layout& layout, QString& picture)
    {
        program.install(QStringLiteral("Wall"));
        picture = program.path(QStringLiteral("photo.jpg"));
        QVERIFY(writeTestFile(picture, patternJpeg(1600, 1000)));
        QVERIFY(writeTestFile(
            program.path(QStringLiteral("Wall.ini")),
            "[Wall]\nTop=0\nLeft=0\nWidth=400\nHeight=300\nActif=0\n[FileList]\n1=" + picture.toUtf8() + "\n"));
        QString listing;
        QVERIFY2(m_x.setMonitors(layout.monitors, &listing), qPrintable(listing));
        program.start(QStringLiteral("Wall"), {QStringLiteral("--next")});
        const QString bmp = program.path(QStringLiteral("Wall.bmp"));
        QTRY_COMPARE_WITH_TIMEOUT(fileSize(bmp), layout.monitors.first().size(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(showsLayout(rootPixmap(program, m_x.display()), layout, picture), 10000);
    }

    // Waits for the program to apply the picture again for the new layout; fileMs: when the file had the new
    // primary's size.
    void waitForReapply(const E2eProgram& program, const Layout& layout, const QString& picture,
                        const QElapsedTimer& since, qint64& fileMs)
    {
        const QString bmp = program.path(QStringLiteral("Wall.bmp"));
        fileMs = -1;
        QTRY_VERIFY_WITH_TIMEOUT(fileSize(bmp) == layout.monitors.first().size() && (fileMs = since.elapsed()) >= 0,
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsLayout(rootPixmap(program, m_x.display()), layout, picture), 10000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), "Xvfb could not be started"); }

    void eachMonitorShowsItsOwnFit()
    {
        E2eProgram program(m_x.environment());
        // A primary, a portrait one beside it past a gap, and a small one below, offset.
        const Layout layout{QSize(3200, 1920),
                            {QRect(0, 0, 1920, 1080), QRect(2000, 0, 1080, 1920), QRect(300, 1200, 1280, 720)}};
        QString picture;
        startOn(program, layout, picture);
        // Where no window covers it, the root window shows its background.
        const QRect uncovered(2000, 0, 1080, 1920);
        QCOMPARE(X11Grab::rootArea(m_x.display(), uncovered), WallpaperComposer::Compose(picture, uncovered.size()));
    }

    void newMonitorLayoutAppliesAgain()
    {
        E2eProgram program(m_x.environment());
        const Layout before{QSize(3200, 1920), {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}};
        QString picture;
        startOn(program, before, picture);

        // Docked: a new primary of another size, the old one moved, a portrait one added.
        const Layout after{QSize(3200, 1920),
                           {QRect(1280, 0, 1920, 1200), QRect(0, 100, 1280, 1024), QRect(100, 1124, 1080, 796)}};
        QString listing;
        QVERIFY2(m_x.setMonitors(after.monitors, &listing), qPrintable(listing));
        QElapsedTimer since;
        since.start();
        qint64 ms = -1;
        waitForReapply(program, after, picture, since, ms);
        qInfo("applied again %lld ms after the last change", ms);
    }

    // The open viewer covers the primary monitor, and moves with it when another becomes primary or it is
    // resized.
    void viewerFollowsThePrimary()
    {
        E2eProgram program(m_x.environment());
        program.install(QStringLiteral("Wall"));
        const QString picture = program.path(QStringLiteral("photo.jpg"));
        QVERIFY(writeTestFile(picture, patternJpeg(800, 500)));
        QVERIFY(writeTestFile(program.path(QStringLiteral("Wall.ini")), "[FileList]\n1=" + picture.toUtf8() + "\n"));
        QString listing;
        QVERIFY2(m_x.setMonitors({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}, &listing), qPrintable(listing));
        program.start(QStringLiteral("Wall"), {QStringLiteral("--slideshow")});
        QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Visu$")).size(), 1, 15000);
        const QString viewer = program.visibleWindows(QStringLiteral("^Visu$")).first();
        const auto geometry = [&] {
            return program.tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), viewer});
        };
        QTRY_VERIFY_WITH_TIMEOUT(geometry().contains(QStringLiteral("Position: 0,0")) &&
                                     geometry().contains(QStringLiteral("Geometry: 1920x1080")),
                                 10000);

        QVERIFY2(m_x.setMonitors({QRect(1920, 100, 1280, 1024), QRect(0, 0, 1920, 1080)}, &listing),
                 qPrintable(listing));
        // Each step of the change may apply the wallpaper once it settles, which a sanitizer build on a busy
        // machine makes slow: the wait is generous, the check exact.
        // On failure: the viewer's window, the server's monitors now, and the wallpaper file's size (the primary's
        // once the program has taken the change in).
        const auto state = [&] {
            const QSize file = fileSize(program.path(QStringLiteral("Wall.bmp")));
            return QStringLiteral("%1\n%2\nwallpaper file %3 x %4")
                .arg(geometry(), xrandr(program, {QStringLiteral("--listmonitors")}))
                .arg(file.width())
                .arg(file.height());
        };
        QTRY_VERIFY2_WITH_TIMEOUT(geometry().contains(QStringLiteral("Position: 1920,100")) &&
                                      geometry().contains(QStringLiteral("Geometry: 1280x1024")),
                                  qPrintable(state()), 30000);
        QCOMPARE(program.visibleWindows(QStringLiteral("^Visu$")), QStringList{viewer});
    }

    void screenSizeChangeAppliesAgain()
    {
        E2eProgram program(m_x.environment());
        const Layout before{QSize(3200, 1920), {QRect(0, 0, 1920, 1080), QRect(1920, 300, 1280, 1024)}};
        QString picture;
        startOn(program, before, picture);

        // The monitors go and the screen shrinks to one mode: the whole screen is the only monitor.
        QString listing;
        QVERIFY2(m_x.setMonitors({}, &listing), qPrintable(listing));
        const QString mode = QStringLiteral("qv2400x1500");
        xrandr(program, {QStringLiteral("--newmode"), mode, QStringLiteral("0"), QStringLiteral("2400"),
                         QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1500"),
                         QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
        xrandr(program, {QStringLiteral("--addmode"), QStringLiteral("screen"), mode});
        xrandr(program, {QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--mode"), mode,
                         QStringLiteral("--fb"), QStringLiteral("2400x1500")});
        QElapsedTimer since;
        since.start();
        const Layout after{QSize(2400, 1500), {QRect(0, 0, 2400, 1500)}};
        qint64 ms = -1;
        waitForReapply(program, after, picture, since, ms);
        qInfo("applied again %lld ms after the screen's size changed", ms);
        // The root window grows while the output keeps its mode and the monitors stay: only RandR tells of it,
        // and the part no monitor shows is black.
        const uint shown = rootPixmapId(program);
        xrandr(program, {QStringLiteral("--fb"), QStringLiteral("3000x1800")});
        since.restart();
        QTRY_VERIFY_WITH_TIMEOUT(rootPixmapId(program) != shown, 10000);
        qInfo("a new background %lld ms after the root grew", since.elapsed());
        const Layout larger{QSize(3000, 1800), {QRect(0, 0, 2400, 1500)}};
        QTRY_VERIFY_WITH_TIMEOUT(showsLayout(rootPixmap(program, m_x.display()), larger, picture), 10000);
        QCOMPARE(fileSize(program.path(QStringLiteral("Wall.bmp"))), QSize(2400, 1500));
        // Back to the full size for the suites after.
        xrandr(program, {QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--auto"),
                         QStringLiteral("--fb"), QStringLiteral("3200x1920")});
    }
};

QTEST_GUILESS_MAIN(tst_MonitorsOnX11)
#include "tst_MonitorsOnX11.moc"
