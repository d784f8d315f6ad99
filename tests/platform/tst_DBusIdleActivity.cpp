#include "PrivateDBus.h"
#include "platform/linux/DBusIdleActivitySource.h"

#include <QDBusConnection>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

// The D-Bus input watch against stand-in desktop services on a private bus of the test's own. The services
// live on a thread of their own, as they would in another process, since the watch's first call waits.
class FakeMutterIdleMonitor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

public:
    QList<uint> added() const
    {
        QMutexLocker lock(&m_mutex);
        return m_added;
    }
    QList<uint> removed() const
    {
        QMutexLocker lock(&m_mutex);
        return m_removed;
    }

public Q_SLOTS:
    uint AddUserActiveWatch()
    {
        QMutexLocker lock(&m_mutex);
        m_added.append(m_nextId);
        return m_nextId++;
    }
    void RemoveWatch(uint id)
    {
        QMutexLocker lock(&m_mutex);
        m_removed.append(id);
    }

Q_SIGNALS:
    void WatchFired(uint id);

private:
    mutable QMutex m_mutex;
    uint m_nextId = 7;
    QList<uint> m_added;
    QList<uint> m_removed;
};

class FakeFreedesktopScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    std::atomic<uint> idle = 0;
    std::atomic<int> reads = 0;

public Q_SLOTS:
    uint GetSessionIdleTime()
    {
        ++reads;
        return idle;
    }
};

class tst_DBusIdleActivity : public QObject
{
    Q_OBJECT

private:
    PrivateDBus m_bus;
    QThread m_services;
    QString m_address;
    int m_connections = 0;

    // A fresh pair of connections to the private bus: one for the desktop's side, one for the program's.
    struct Buses
    {
        QDBusConnection desktop;
        QDBusConnection program;
        ~Buses()
        {
            QDBusConnection::disconnectFromBus(desktop.name());
            QDBusConnection::disconnectFromBus(program.name());
        }
    };
    Buses connect()
    {
        const QString n = QString::number(++m_connections);
        return {QDBusConnection::connectToBus(m_address, QStringLiteral("desktop") + n),
                QDBusConnection::connectToBus(m_address, QStringLiteral("program") + n)};
    }

    // The monitor's signal, sent from its own thread as QtDBus requires.
    static void fire(FakeMutterIdleMonitor& monitor, uint id)
    {
        QMetaObject::invokeMethod(
            &monitor, [&monitor, id] { Q_EMIT monitor.WatchFired(id); }, Qt::BlockingQueuedConnection);
    }

    // Moves a service object back to the test's thread, so that it is destroyed where it lives.
    static void bringBack(QObject* object)
    {
        QThread* here = QThread::currentThread();
        QMetaObject::invokeMethod(
            object, [object, here] { object->moveToThread(here); }, Qt::BlockingQueuedConnection);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_bus.start())
            QSKIP("dbus-daemon is not available (Debian package dbus)");
        m_address = m_bus.address();
        m_services.start();
    }

    void cleanupTestCase()
    {
        m_services.quit();
        m_services.wait();
    }

    void mutterWatchReportsEachBurst()
    {
        Buses buses = connect();
        FakeMutterIdleMonitor monitor;
        QVERIFY(buses.desktop.registerObject(DBusIdleActivitySource::MutterPath, &monitor,
                                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        monitor.moveToThread(&m_services);
        QVERIFY(buses.desktop.registerService(DBusIdleActivitySource::MutterService));

        DBusIdleActivitySource source(buses.program);
        QSignalSpy activity(&source, &InputActivitySource::activity);
        QVERIFY(source.start());
        QCOMPARE(source.backend(), DBusIdleActivitySource::Backend::MutterIdleMonitor);
        QCOMPARE(monitor.added(), QList<uint>{7});

        // Another client's watch firing is not ours.
        fire(monitor, 99);
        // Ours fires: input, and a new watch for the next burst.
        fire(monitor, 7);
        QTRY_COMPARE(activity.size(), 1);
        QTRY_COMPARE(monitor.added(), (QList<uint>{7, 8}));
        fire(monitor, 8);
        QTRY_COMPARE(activity.size(), 2);
        QTRY_COMPARE(monitor.added().size(), 3);

        // Stopping removes the watch in place; nothing is reported afterwards.
        source.stop();
        QVERIFY(!source.isActive());
        QTRY_COMPARE(monitor.removed(), QList<uint>{9});
        fire(monitor, 9);
        QTest::qWait(50);
        QCOMPARE(activity.size(), 2);
        buses.desktop.unregisterService(DBusIdleActivitySource::MutterService);
        buses.desktop.unregisterObject(DBusIdleActivitySource::MutterPath);
        bringBack(&monitor);
    }

    void freedesktopIdleTimeIsPolled()
    {
        Buses buses = connect();
        FakeFreedesktopScreenSaver saver;
        saver.idle = 5;
        QVERIFY(buses.desktop.registerObject(DBusIdleActivitySource::FreedesktopPath, &saver,
                                             QDBusConnection::ExportAllSlots));
        saver.moveToThread(&m_services);
        QVERIFY(buses.desktop.registerService(DBusIdleActivitySource::FreedesktopService));

        DBusIdleActivitySource source(buses.program);
        source.setPollInterval(10);
        QSignalSpy activity(&source, &InputActivitySource::activity);
        QVERIFY(source.start());
        QCOMPARE(source.backend(), DBusIdleActivitySource::Backend::FreedesktopIdleTime);
        // The idle time grows: no input.
        saver.idle = 6;
        QTRY_VERIFY(saver.reads >= 3);
        QCOMPARE(activity.size(), 0);
        // It falls: input.
        saver.idle = 1;
        QTRY_VERIFY(activity.size() >= 1);
        source.stop();
        const int reads = saver.reads;
        QTest::qWait(50);
        QCOMPARE(saver.reads, reads);
        buses.desktop.unregisterService(DBusIdleActivitySource::FreedesktopService);
        buses.desktop.unregisterObject(DBusIdleActivitySource::FreedesktopPath);
        bringBack(&saver);
    }

    void noServiceRefuses()
    {
        Buses buses = connect();
        DBusIdleActivitySource source(buses.program);
        QVERIFY(!source.start());
        QVERIFY(!source.isActive());
        QCOMPARE(source.backend(), DBusIdleActivitySource::Backend::None);
    }

    void noBusRefuses()
    {
        DBusIdleActivitySource source(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere")));
        QVERIFY(!source.start());
        QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
    }
};

QTEST_GUILESS_MAIN(tst_DBusIdleActivity)
#include "tst_DBusIdleActivity.moc"
