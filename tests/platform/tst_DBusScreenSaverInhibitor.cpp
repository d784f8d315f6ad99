/*
 * Runs DBusScreenSaverInhibitor against a recording service on a bus daemon that the test starts
 * itself. Each test with a service opens one connection for it and one for the inhibitor, then
 * compares the recorded calls, whose order and cookies show what was requested and released. Both
 * ends live in the test's thread, so the service's slots run only while the event loop turns, as
 * it does inside QTRY_COMPARE. Calls made in a row before that are therefore still unanswered,
 * which the tests use to release a request ahead of its reply.
 */
#include "TestFiles.h"
#include "platform/linux/DBusScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A stand-in for the desktop's screen-saver service: hands out cookies and records the calls.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList calls;

public Q_SLOTS:
    // Records the cookie it is about to hand out: 41 for the first call, 42 for the second.
    uint Inhibit(const QString& application, const QString& reason)
    {
        calls.append(QStringLiteral("Inhibit %1 | %2 -> %3").arg(application, reason).arg(m_next));
        return m_next++;
    }
    void UnInhibit(uint cookie) { calls.append(QStringLiteral("UnInhibit %1").arg(cookie)); }

private:
    // Each test makes its own service object, so its first cookie is 41 again.
    uint m_next = 41;
};

// Holding off the screen saver through org.freedesktop.ScreenSaver, on a private bus of the test's own.
class tst_DBusScreenSaverInhibitor : public QObject
{
    Q_OBJECT

private:
    // Holds the daemon's configuration and its socket. Declared before m_daemon, it is destroyed
    // after it.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    // Makes connection names unique, such as service-1 and client-2: connectToBus() returns the
    // existing connection when a name is already in use.
    int m_connections = 0;

    QDBusConnection connect(const char* role)
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("%1-%2").arg(role).arg(++m_connections));
    }
    // Waits until the bus has passed on everything sent so far: a round trip through the bus daemon.
    static void flush(QDBusConnection& bus)
    {
        // This call blocks until the daemon answers. Replies that reached the client before that
        // answer are then delivered by processEvents(). Used once the service has recorded an
        // Inhibit, it lets the cookie reach the inhibitor.
        bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed (Debian package dbus)");
        QVERIFY(m_dir.isValid());
        // A bus with no services of its own: nothing is started on demand.
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QVERIFY(writeTestFile(
            config,
            QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                           "<policy context=\"default\"><allow send_destination=\"*\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/>"
                           "</policy></busconfig>\n")
                .arg(m_dir.path())
                .toUtf8()));
        // Without forking, the daemon stays the direct child of m_daemon, so terminate() reaches
        // it. The address goes to standard output, where the next lines read it.
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        QVERIFY(m_daemon.waitForStarted());
        // Waits for a whole line, since readLine() could otherwise return nothing or half an
        // address.
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase()
    {
        // The daemon was never started if its program was not found.
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished();
        }
    }

    void inhibitThenRelease()
    {
        QDBusConnection service = connect("service");
        FakeScreenSaver saver;
        // The object is registered before the name, so whoever sees the service on the bus can
        // already call it.
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        QDBusConnection client = connect("client");
        DBusScreenSaverInhibitor inhibitor(client);
        inhibitor.Inhibit(QStringLiteral("Quorvelle"), QStringLiteral("full screen"));
        // Held already: no second request.
        inhibitor.Inhibit(QStringLiteral("Quorvelle"), QStringLiteral("again"));
        // Both requests were made before the event loop turned, so a request still waiting for its
        // cookie counts as held too.
        QTRY_COMPARE(saver.calls, QStringList{QStringLiteral("Inhibit Quorvelle | full screen -> 41")});
        // Brings the cookie in first, so that this is the plain release;
        // releasedBeforeTheReplyCame() covers the early one.
        flush(client);
        inhibitor.UnInhibit();
        QTRY_COMPARE(saver.calls.size(), 2);
        QCOMPARE(saver.calls.at(1), QStringLiteral("UnInhibit 41"));
        // Nothing is held now. A stray call from here would shift the entries below, where index 2
        // must be the new Inhibit and index 3 its release.
        inhibitor.UnInhibit();
        flush(client);

        // A second holding gets a cookie of its own.
        inhibitor.Inhibit(QStringLiteral("Quorvelle"), QStringLiteral("full screen"));
        QTRY_COMPARE(saver.calls.size(), 3);
        flush(client);
        inhibitor.UnInhibit();
        QTRY_COMPARE(saver.calls.size(), 4);
        QCOMPARE(saver.calls.at(3), QStringLiteral("UnInhibit 42"));
        // The named connection stays open after the test, so the name has to be given up for the
        // next test to register it, or to find it absent.
        service.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }

    void releasedBeforeTheReplyCame()
    {
        QDBusConnection service = connect("service");
        FakeScreenSaver saver;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        QDBusConnection client = connect("client");
        DBusScreenSaverInhibitor inhibitor(client);
        // Open and closed again at once, then open again: the first cookie is given back when it comes, the
        // second is kept.
        inhibitor.Inhibit(QStringLiteral("Q"), QStringLiteral("first"));
        inhibitor.UnInhibit();
        inhibitor.Inhibit(QStringLiteral("Q"), QStringLiteral("second"));
        QTRY_COMPARE(saver.calls.size(), 3);
        // UnInhibit 41 comes last although it was asked for second: the release needs the cookie,
        // which is known only after the reply.
        QCOMPARE(saver.calls,
                 (QStringList{QStringLiteral("Inhibit Q | first -> 41"), QStringLiteral("Inhibit Q | second -> 42"),
                              QStringLiteral("UnInhibit 41")}));
        inhibitor.UnInhibit();
        QTRY_COMPARE(saver.calls.size(), 4);
        QCOMPARE(saver.calls.at(3), QStringLiteral("UnInhibit 42"));
        service.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }

    void releasedWhenDestroyed()
    {
        QDBusConnection service = connect("service");
        FakeScreenSaver saver;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QDBusConnection client = connect("client");
        {
            // The inner scope destroys the inhibitor while both connections are still open, so its
            // release can reach the service.
            DBusScreenSaverInhibitor inhibitor(client);
            inhibitor.Inhibit(QStringLiteral("Q"), QStringLiteral("r"));
            QTRY_COMPARE(saver.calls.size(), 1);
            flush(client);
        }
        QTRY_COMPARE(saver.calls.size(), 2);
        QCOMPARE(saver.calls.at(1), QStringLiteral("UnInhibit 41"));
        service.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }

    void noServiceOrNoBus()
    {
        // A bus without the service: the failed call is dropped, nothing is held.
        QDBusConnection client = connect("client");
        {
            // Nothing is compared here: the calls only have to return, with the error reply
            // delivered before the release.
            DBusScreenSaverInhibitor inhibitor(client);
            inhibitor.Inhibit(QStringLiteral("Q"), QStringLiteral("r"));
            flush(client);
            inhibitor.UnInhibit();
        }
        // No bus at all.
        const QDBusConnection none =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
        // Makes sure that the next calls really run on a dead connection.
        QVERIFY(!none.isConnected());
        DBusScreenSaverInhibitor inhibitor(none);
        inhibitor.Inhibit(QStringLiteral("Q"), QStringLiteral("r"));
        inhibitor.UnInhibit();
    }
};

// No display is needed, but the core application is, as its event loop delivers the D-Bus calls
// and replies.
QTEST_GUILESS_MAIN(tst_DBusScreenSaverInhibitor)
#include "tst_DBusScreenSaverInhibitor.moc"
