#include "platform/SessionBus.h"

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

// The session bus address is left alone when there is a bus to find, and made unusable when the D-Bus libraries
// would otherwise start a bus of their own.
class tst_SessionBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addressWithoutAutolaunch_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("runtimeBus"); // what $XDG_RUNTIME_DIR/bus is: "socket", "file" or ""
        QTest::addColumn<bool>("runtimeDir");
        QTest::addColumn<bool>("changed");
        QTest::newRow("address set") << "unix:path=/run/user/1000/bus"
                                     << "" << true << false;
        QTest::newRow("address set, no runtime folder") << "unix:abstract=/tmp/x"
                                                        << "" << false << false;
        QTest::newRow("user bus socket") << ""
                                         << "socket" << true << false;
        QTest::newRow("no bus socket") << ""
                                       << "" << true << true;
        QTest::newRow("a plain file named bus") << ""
                                                << "file" << true << true;
        QTest::newRow("no runtime folder") << ""
                                           << "" << false << true;
    }
    void addressWithoutAutolaunch()
    {
        QFETCH(QString, address);
        QFETCH(QString, runtimeBus);
        QFETCH(bool, runtimeDir);
        QFETCH(bool, changed);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QLocalServer bus;
        if (runtimeBus == u"socket") {
            QVERIFY(bus.listen(runtime.filePath("bus")));
        } else if (runtimeBus == u"file") {
            QFile file(runtime.filePath("bus"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QProcessEnvironment env;
        env.insert("DISPLAY", ":0"); // where libdbus would autolaunch
        if (!address.isEmpty()) {
            env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        }
        if (runtimeDir) {
            env.insert("XDG_RUNTIME_DIR", runtime.path());
        }
        const std::optional<QByteArray> result = SessionBus::AddressWithoutAutolaunch(env);
        QCOMPARE(result.has_value(), changed);
        if (changed) {
            QCOMPARE(*result, "disabled:");
        }
    }

    void appliedToThisProcess()
    {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        SessionBus::PreventAutolaunch();
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");

        // A set address stays as it is.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere");
        SessionBus::PreventAutolaunch();
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/nowhere");
    }
};

QTEST_GUILESS_MAIN(tst_SessionBus)
#include "tst_SessionBus.moc"
