#include "PrivateDBus.h"
#include "StatusNotifierPanel.h"
#include "platform/StatusNotifierHostWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The StatusNotifierItem host as the program sees it on a private session bus, with a panel written for the
// tests (tests/support) answering from its own thread: there now, or coming after the start with or without a
// watcher before it.
class tst_StatusNotifierHostWatcher : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PrivateDBus> m_dbus;
    std::unique_ptr<QDBusConnection> m_bus;
    int m_connections = 0;

private Q_SLOTS:
    void init()
    {
        m_dbus = std::make_unique<PrivateDBus>();
        QVERIFY2(m_dbus->start(), "dbus-daemon could not be started");
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_dbus->address(), QStringLiteral("program-%1").arg(++m_connections)));
        QVERIFY(m_bus->isConnected());
    }
    void cleanup()
    {
        const QString name = m_bus->name();
        m_bus.reset();
        QDBusConnection::disconnectFromBus(name);
        m_dbus.reset();
    }

    void hostAtTheStart_data()
    {
        QTest::addColumn<bool>("watcher");
        QTest::addColumn<bool>("host");
        QTest::addRow("no watcher") << false << false;
        QTest::addRow("a watcher without a host") << true << false;
        QTest::addRow("a watcher with a host") << true << true;
    }
    void hostAtTheStart()
    {
        QFETCH(bool, watcher);
        QFETCH(bool, host);
        StatusNotifierPanel panel(m_dbus->address());
        if (watcher)
            QVERIFY(panel.startWatcher());
        if (host)
            panel.registerHost();
        const StatusNotifierHostWatcher hostWatcher(*m_bus);
        QCOMPARE(hostWatcher.isHostRegistered(), host);
    }

    // A panel that starts after the program: its host is told within a second, whether the watcher was there
    // before it or comes with it.
    void hostComingLater_data()
    {
        QTest::addColumn<bool>("watcherFirst");
        QTest::addRow("watcher present, host later") << true;
        QTest::addRow("watcher and host later") << false;
    }
    void hostComingLater()
    {
        QFETCH(bool, watcherFirst);
        StatusNotifierPanel panel(m_dbus->address());
        if (watcherFirst)
            QVERIFY(panel.startWatcher());
        StatusNotifierHostWatcher hostWatcher(*m_bus);
        QSignalSpy registered(&hostWatcher, &StatusNotifierHostWatcher::hostRegistered);
        QVERIFY(!hostWatcher.isHostRegistered());
        QTest::qWait(100);
        QCOMPARE(registered.size(), 0);
        if (!watcherFirst)
            QVERIFY(panel.startWatcher());
        panel.registerHost();
        QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty(), 1000);
        QVERIFY(hostWatcher.isHostRegistered());
    }

    // A watcher that appears already knowing its host (a panel that owns both) is asked at once.
    void watcherAppearingWithItsHost()
    {
        StatusNotifierHostWatcher hostWatcher(*m_bus);
        QSignalSpy registered(&hostWatcher, &StatusNotifierHostWatcher::hostRegistered);
        StatusNotifierPanel panel(m_dbus->address());
        panel.registerHost();
        QVERIFY(panel.startWatcher());
        QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty(), 1000);
    }

    // Without a session bus nothing is registered and nothing is waited for.
    void noBus()
    {
        const QDBusConnection none =
            QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("no-bus"));
        const StatusNotifierHostWatcher hostWatcher(none);
        QVERIFY(!hostWatcher.isHostRegistered());
        QVERIFY(!StatusNotifierHostWatcher::HasItemOf(none, QCoreApplication::applicationPid()));
        QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
    }

    // The watcher's list of items tells whether a process's tray icon went to a host: an item counts when the
    // process owns its service, given alone or with its object path.
    void itemOfAProcess_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("ours");
        QTest::addRow("our unique name") << "self" << true;
        QTest::addRow("our unique name and path") << "self/StatusNotifierItem" << true;
        QTest::addRow("a name nobody owns") << "org.example.Nobody" << false;
        QTest::addRow("a path alone") << "/StatusNotifierItem" << false;
    }
    void itemOfAProcess()
    {
        QFETCH(QString, item);
        QFETCH(bool, ours);
        const qint64 pid = QCoreApplication::applicationPid();
        QVERIFY(!StatusNotifierHostWatcher::HasItemOf(*m_bus, pid));
        StatusNotifierPanel panel(m_dbus->address());
        QVERIFY(panel.startWatcher());
        QVERIFY(!StatusNotifierHostWatcher::HasItemOf(*m_bus, pid));
        QDBusMessage registration = QDBusMessage::createMethodCall(
            StatusNotifierHostWatcher::WatcherService, StatusNotifierHostWatcher::WatcherPath,
            StatusNotifierHostWatcher::WatcherService, QStringLiteral("RegisterStatusNotifierItem"));
        registration.setArguments({item.replace(QStringLiteral("self"), m_bus->baseService())});
        QCOMPARE(m_bus->call(registration).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(StatusNotifierHostWatcher::HasItemOf(*m_bus, pid), ours);
        QVERIFY(!StatusNotifierHostWatcher::HasItemOf(*m_bus, pid + 1));
    }
};

QTEST_GUILESS_MAIN(tst_StatusNotifierHostWatcher)
#include "tst_StatusNotifierHostWatcher.moc"
