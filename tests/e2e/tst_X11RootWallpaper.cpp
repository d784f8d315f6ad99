/*
 * Checks an X11 wallpaper installer against virtual X servers by comparing pixels on the root
 * window and the pixmaps named by two root properties. Test pictures are generated from a seed,
 * handed to the installer as an image or a BMP file, then read back over connections separate from
 * the installer's. One 320x200 server and one temporary directory serve most tests, so root
 * contents and files carry over from one test to the next. Tests that need another depth or screen
 * size start their own server.
 */
#include "TestFiles.h"
#include "X11Connection.h"
#include "X11Grab.h"
#include "XvfbServer.h"
#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"
#include "platform/linux/X11RootWallpaperInstaller.h"

#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// A picture where every pixel differs from its neighbours, so that a shift or a swapped channel shows.
QImage pattern(int width, int height, int seed)
{
    // Channels wrap at 256. With seed 1, pixel (2, 3) gets red 3, green 10 and blue 6 + 7 = 13.
    // One step right changes red by 1 and one step down changes green by 3. Two seeds in the range
    // used here differ in red at every pixel, so a picture left by an earlier test cannot pass for
    // the expected one.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x + seed) & 0xff, (y * 3 + seed) & 0xff, (x * y + 7 * seed) & 0xff));
        }
    }
    return image;
}

// Our own view of the server: the root properties and whether a pixmap still exists.
class ServerView
{
public:
    explicit ServerView(const QString& display) : m_connection(connectToX(display)) {}
    bool isValid() const { return m_connection != nullptr; }
    xcb_connection_t* connection() const { return m_connection.get(); }
    // Takes the first screen of the server. The setup data belongs to the connection, so it is not
    // freed here, and the connection must be valid before this is called.
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root; }

    // The pixmap a root property names: 0 when it is missing or not one PIXMAP of format 32.
    xcb_pixmap_t pixmapProperty(const char* name) const
    {
        xcb_connection_t* c = m_connection.get();
        // Any type is accepted in the request so that the type can be judged from the reply. The
        // length 4 counts 32-bit units: a property holding two pixmaps comes back with value_len 2
        // and is rejected below instead of being cut to one.
        Xcb::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, root(), internAtom(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4), nullptr));
        // A missing property still yields a reply, with type None and format 0, so testing the
        // pointer alone would not catch it.
        if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32 || reply->value_len != 1) {
            return 0;
        }
        xcb_pixmap_t pixmap = 0;
        std::memcpy(&pixmap, xcb_get_property_value(reply.get()), sizeof pixmap);
        return pixmap;
    }

    void setPixmapProperty(const char* name, xcb_pixmap_t pixmap) const
    {
        // Replaces whatever the property held with a single 32-bit value.
        xcb_change_property(m_connection.get(), XCB_PROP_MODE_REPLACE, root(), internAtom(m_connection.get(), name),
                            XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        // xcb buffers requests. The round trip makes sure the server has carried out the change
        // before another connection looks at the property.
        sync();
    }

    // Width, height and depth of a drawable; all 0 when the server does not know it.
    QList<int> geometry(uint32_t drawable) const
    {
        xcb_connection_t* c = m_connection.get();
        // Asking about a freed pixmap is an expected case: the server answers with an error, the
        // reply is null, and the error object has to be freed by the caller. On success the
        // pointer stays null and free does nothing.
        xcb_generic_error_t* error = nullptr;
        Xcb::Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, drawable), &error));
        std::free(error);
        return reply ? QList<int>{reply->width, reply->height, reply->depth} : QList<int>{0, 0, 0};
    }

    void sync() const
    {
        xcb_connection_t* c = m_connection.get();
        // The focus query changes nothing on the server. As a client's requests are handled in
        // order, its reply proves that the earlier ones are done. The reply is allocated by xcb
        // and freed at once.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

private:
    // Pixmaps created over this connection live only as long as it does, under X's default
    // close-down mode.
    Xcb::Connection m_connection;
};

} // namespace

// Each picture made here has its own seed, which keeps tests on the shared server distinguishable
// although nothing resets the root between them.
class tst_X11RootWallpaper : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_server{QStringLiteral("320x200x24")};
    QTemporaryDir m_dir;

    // Returns an empty path when the image could not be saved.
    QString writeBmp(const QImage& image, const QString& name)
    {
        const QString path = m_dir.filePath(name);
        return image.save(path, "BMP") ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_server.start(), "Xvfb could not be started");
    }

    void showsThePictureAndPublishesIt()
    {
        const QImage picture = pattern(320, 200, 1);
        const QString path = writeBmp(picture, "wallpaper.bmp");
        QVERIFY(!path.isEmpty());

        X11RootWallpaperInstaller installer(m_server.display());
        QCOMPARE(installer.Name(), "x11-root");
        installer.Install(path);

        ServerView view(m_server.display());
        QVERIFY(view.isValid());
        const xcb_pixmap_t pixmap = view.pixmapProperty("_XROOTPMAP_ID");
        QVERIFY(pixmap != 0);
        QCOMPARE(view.pixmapProperty("ESETROOT_PMAP_ID"), pixmap);
        QCOMPARE(view.geometry(pixmap), (QList<int>{320, 200, 24}));
        // The two grabs check different things: the first reads the published pixmap, the second
        // what the root window really shows.
        QCOMPARE(X11Grab::drawable(m_server.display(), pixmap), picture);
        QCOMPARE(X11Grab::rootWindow(m_server.display()), picture);
    }

    void installingAgainFreesThePreviousPixmap()
    {
        X11RootWallpaperInstaller installer(m_server.display());
        const QImage first = pattern(320, 200, 2);
        const QImage second = pattern(320, 200, 3);
        // The same file name both times, rewritten in between, as the program does.
        installer.Install(writeBmp(first, "same.bmp"));
        ServerView view(m_server.display());
        QVERIFY(view.isValid());
        const xcb_pixmap_t firstPixmap = view.pixmapProperty("_XROOTPMAP_ID");
        QVERIFY(firstPixmap != 0);
        QCOMPARE(X11Grab::rootWindow(m_server.display()), first);

        installer.Install(writeBmp(second, "same.bmp"));
        const xcb_pixmap_t secondPixmap = view.pixmapProperty("_XROOTPMAP_ID");
        QVERIFY(secondPixmap != 0);
        // This has to hold before the geometry checks mean anything: with a reused id, the query
        // for the first pixmap would describe the second.
        QVERIFY(secondPixmap != firstPixmap);
        QCOMPARE(view.pixmapProperty("ESETROOT_PMAP_ID"), secondPixmap);
        QCOMPARE(view.geometry(firstPixmap), (QList<int>{0, 0, 0})); // freed
        QCOMPARE(view.geometry(secondPixmap), (QList<int>{320, 200, 24}));
        QCOMPARE(X11Grab::rootWindow(m_server.display()), second);
    }

    void anotherProgramsPixmapIsLeftAlone()
    {
        // A live program published its own pixmap in _XROOTPMAP_ID only: it is not a root setter's leftover
        // and freeing it would end that program.
        ServerView other(m_server.display());
        QVERIFY(other.isValid());
        // The id is chosen on the client side and the pixmap belongs to this connection, which
        // plays the other program. Setting the property below also syncs, so the pixmap exists
        // before the installer connects.
        const xcb_pixmap_t foreign = xcb_generate_id(other.connection());
        xcb_create_pixmap(other.connection(), 24, foreign, other.root(), 8, 8);
        other.setPixmapProperty("_XROOTPMAP_ID", foreign);

        X11RootWallpaperInstaller(m_server.display()).Install(pattern(320, 200, 4));
        other.sync();
        QVERIFY(other.isValid());
        // Had the installer ended this client, the query would give 0, 0, 0. The 8x8 size also
        // tells this pixmap from a screen-sized one.
        QCOMPARE(other.geometry(foreign), (QList<int>{8, 8, 24}));
        QVERIFY(other.pixmapProperty("_XROOTPMAP_ID") != foreign);
    }

    void smallerPictureIsCentredOnBlack()
    {
        const QImage picture = pattern(100, 50, 5);
        X11RootWallpaperInstaller(m_server.display()).Install(picture);
        QImage expected(320, 200, QImage::Format_RGB32);
        expected.fill(Qt::black);
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 100; ++x) {
                // The offsets are half the spare room: (320 - 100) / 2 = 110 and (200 - 50) / 2 =
                // 75.
                expected.setPixel(110 + x, 75 + y, picture.pixel(x, y));
            }
        }
        QCOMPARE(X11Grab::rootWindow(m_server.display()), expected);
    }

    void largerPictureShowsItsCentre()
    {
        const QImage picture = pattern(400, 260, 6);
        X11RootWallpaperInstaller(m_server.display()).Install(picture);
        // Half the excess is cut on each side: (400 - 320) / 2 = 40 columns and (260 - 200) / 2 =
        // 30 rows.
        QCOMPARE(X11Grab::rootWindow(m_server.display()), picture.copy(40, 30, 320, 200));
    }

    void badInputChangesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        // A null array means that no file is written, unlike the empty but non-null one in the
        // last row. The directory is shared, so no other test may create a file of this name.
        QTest::newRow("missing file") << "missing.bmp" << QByteArray();
        QTest::newRow("not a picture") << "garbage.bmp" << QByteArray("BM this is not a bitmap at all");
        QTest::newRow("empty file") << "empty.bmp" << QByteArray("");
    }
    void badInputChangesNothing()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        const QImage before = pattern(320, 200, 7);
        X11RootWallpaperInstaller installer(m_server.display());
        installer.Install(before);
        ServerView view(m_server.display());
        QVERIFY(view.isValid());
        const xcb_pixmap_t pixmap = view.pixmapProperty("_XROOTPMAP_ID");

        const QString path = m_dir.filePath(file);
        if (!content.isNull())
            QVERIFY(writeTestFile(path, content));
        installer.Install(path);
        // An unchanged id shows more than unchanged pixels would: a successful install publishes a
        // new pixmap.
        QCOMPARE(view.pixmapProperty("_XROOTPMAP_ID"), pixmap);
        QCOMPARE(view.pixmapProperty("ESETROOT_PMAP_ID"), pixmap);
        QCOMPARE(X11Grab::rootWindow(m_server.display()), before);
    }

    void unreachableDisplayChangesNothing_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("no display") << "";
        QTest::newRow("no server") << ":4093";
        QTest::newRow("malformed") << "not a display";
    }
    void unreachableDisplayChangesNothing()
    {
        QFETCH(QString, display);
        // A row passes when the call returns; no root window is compared.
        X11RootWallpaperInstaller(display).Install(pattern(16, 16, 8));
    }

    void unsupportedDepthChangesNothing()
    {
        // A fresh server starts without the two properties, so 0 below means that nothing was
        // published. On the shared server they could remain from earlier tests.
        XvfbServer server(QStringLiteral("320x200x16"));
        QVERIFY2(server.start(), "Xvfb could not be started");
        X11RootWallpaperInstaller(server.display()).Install(pattern(320, 200, 9));
        ServerView view(server.display());
        QVERIFY(view.isValid());
        QCOMPARE(view.pixmapProperty("_XROOTPMAP_ID"), xcb_pixmap_t(0));
        QCOMPARE(view.pixmapProperty("ESETROOT_PMAP_ID"), xcb_pixmap_t(0));
    }

    // The program's own path: the canvas is written to the wallpaper file and handed over in memory. What the root
    // shows is what the file holds, through shared memory and over the socket alike.
    void rootEqualsTheWrittenFile_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<X11RootWallpaperInstaller::Transfer>("transfer");
        using Transfer = X11RootWallpaperInstaller::Transfer;
        // At 4 bytes a pixel the smaller screen takes 8,294,400 bytes and the larger 33,177,600,
        // so the rows cover both transfers at two very different volumes.
        QTest::addRow("1920x1080, shared memory") << QSize(1920, 1080) << Transfer::SharedMemoryWhenOffered;
        QTest::addRow("1920x1080, socket") << QSize(1920, 1080) << Transfer::Socket;
        QTest::addRow("3840x2160, shared memory") << QSize(3840, 2160) << Transfer::SharedMemoryWhenOffered;
        QTest::addRow("3840x2160, socket") << QSize(3840, 2160) << Transfer::Socket;
    }
    void rootEqualsTheWrittenFile()
    {
        QFETCH(QSize, screen);
        QFETCH(X11RootWallpaperInstaller::Transfer, transfer);
        // The screen size is fixed when a server starts, hence one server for each row.
        XvfbServer server(QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()));
        QVERIFY2(server.start(), "Xvfb could not be started");
        const QImage canvas = pattern(screen.width(), screen.height(), 11);
        const QString path = m_dir.filePath(QStringLiteral("canvas.bmp"));
        QVERIFY(BmpWriter::SaveToFile(canvas, path));

        X11RootWallpaperInstaller(server.display(), transfer).InstallComposed(path, canvas);
        Bitmap written;
        QVERIFY(BmpReader::LoadFromFile(path, written));
        // The root is compared with the file as read back, not with the canvas, so a difference
        // between writing the file and showing the picture would appear.
        QCOMPARE(X11Grab::rootWindow(server.display()), written.Image());
    }

    void theCanvasIsUsedNotTheFile()
    {
        const QImage canvas = pattern(320, 200, 12);
        // File and canvas differ in every pixel, so a root painted from the file cannot match.
        const QString path = writeBmp(pattern(320, 200, 13), "other.bmp");
        X11RootWallpaperInstaller(m_server.display()).InstallComposed(path, canvas);
        QCOMPARE(X11Grab::rootWindow(m_server.display()), canvas);
    }

    void screenLargerThanOneRequest()
    {
        // 2600 x 1700 x 4 bytes is more than even a big request may carry, so the picture goes in slices.
        XvfbServer server(QStringLiteral("2600x1700x24"));
        QVERIFY2(server.start(), "Xvfb could not be started");
        const QImage picture = pattern(2600, 1700, 10);
        X11RootWallpaperInstaller(server.display()).Install(picture);
        // A slice placed one row too high or too low would shift green by 3 and fail the
        // comparison.
        QCOMPARE(X11Grab::rootWindow(server.display()), picture);
    }
};

// No GUI application is created, so the test process itself needs no display; the servers it uses
// are the ones it starts.
QTEST_GUILESS_MAIN(tst_X11RootWallpaper)
#include "tst_X11RootWallpaper.moc"
