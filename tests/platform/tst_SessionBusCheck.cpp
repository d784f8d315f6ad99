/*
 * Tests the search for a session bus that accepts connections and never replies, and the switching
 * off of such a bus through the environment. CheckAddresses is given address lists directly and
 * only reports an outcome. DisableSilentBus works on the variables of the process, so its tests
 * run inside withEnvironment and look at the address before the old one is put back. Silent buses
 * are made in temporary folders, while the tests of a working bus need dbus-daemon and are skipped
 * without it.
 */
#include "PrivateDBus.h"
#include "platform/SessionBusCheck.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using SessionBusCheck::Outcome;

// The check made before the toolkit starts: a session bus that accepts and never answers is found out within
// the time given, a working one is kept, and what the check cannot open is left alone.
class tst_SessionBusCheck : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Long enough to tell waiting from failing at once, and short enough to be spent in full for
    // each silent bus.
    static constexpr int TimeoutMs = 100;

    // Runs the body with the two variables set as given (a null value: unset), then puts them back.
    template <typename Body>
    static void withEnvironment(const QByteArray& address, const QByteArray& runtime, Body body)
    {
        // Returns a null array for an unset variable, which put() below takes as the sign to unset
        // it again. A variable that was set to nothing comes back as set to nothing.
        const auto saved = [](const char* name) {
            return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
        };
        const QByteArray savedAddress = saved("DBUS_SESSION_BUS_ADDRESS");
        const QByteArray savedRuntime = saved("XDG_RUNTIME_DIR");
        const auto put = [](const char* name, const QByteArray& value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        put("DBUS_SESSION_BUS_ADDRESS", address);
        put("XDG_RUNTIME_DIR", runtime);
        // The checks in the body return only from the body when they fail, so the restoring lines
        // are still reached.
        body();
        put("DBUS_SESSION_BUS_ADDRESS", savedAddress);
        put("XDG_RUNTIME_DIR", savedRuntime);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void silentBusIsFoundWithinTheTime()
    {
        SilentBus bus(m_dir.filePath(QStringLiteral("silent")));
        QVERIFY(bus.isListening());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(SessionBusCheck::CheckAddresses(bus.address().toUtf8(), TimeoutMs), Outcome::Silent);
        // Silent may be reported only after the time has been used up. With 10 ms allowed for
        // rounding, at least 90 ms must have passed.
        QVERIFY(clock.elapsed() >= TimeoutMs - 10);
    }

    void realBusAnswers()
    {
        PrivateDBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon is not available");
        // The limit is far above what a daemon needs to reply, so a busy machine does not turn
        // this into Silent.
        QCOMPARE(SessionBusCheck::CheckAddresses(bus.address().toUtf8(), 5000), Outcome::Answers);
        // Still a working bus after the check: a client connects and is served.
        QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("after-check"));
        QVERIFY(client.isConnected());
        QDBusConnection::disconnectFromBus(QStringLiteral("after-check"));
    }

    void addressLists_data()
    {
        QTest::addColumn<QString>("addresses");
        QTest::addColumn<Outcome>("expected");
        const QString missing = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("nobody-here"));
        QTest::addRow("nothing listens") << missing << Outcome::Unreachable;
        QTest::addRow("empty list") << QString() << Outcome::Unreachable;
        // An unreachable entry does not end the search, so the outcome is that of the second
        // address.
        QTest::addRow("unreachable, then silent") << missing + QStringLiteral(";@silent") << Outcome::Silent;
        // A comma adds another key to the same address; the extra guid must not keep the check
        // from finding the socket.
        QTest::addRow("silent, with other keys") << QStringLiteral("@silent,guid=0123") << Outcome::Silent;
        QTest::addRow("escaped path") << QStringLiteral("@spaced") << Outcome::Silent;
        QTest::addRow("abstract name") << QStringLiteral("@abstract") << Outcome::Silent;
        // The first address cannot be checked, and that settles the outcome although a silent bus
        // follows it.
        QTest::addRow("tcp comes first") << QStringLiteral("tcp:host=127.0.0.1,port=9;@silent") << Outcome::Unchecked;
        QTest::addRow("autolaunch") << QStringLiteral("autolaunch:") << Outcome::Unchecked;
        QTest::addRow("unix without a socket name") << QStringLiteral("unix:runtime=yes") << Outcome::Unchecked;
    }
    void addressLists()
    {
        QFETCH(QString, addresses);
        QFETCH(Outcome, expected);
        SilentBus silent(m_dir.filePath(QStringLiteral("silent")));
        // The name holds two characters that D-Bus addresses write in escaped form, %20 and %25,
        // so the path has to be decoded to reach the socket.
        SilentBus spaced(m_dir.filePath(QStringLiteral("a b%c")));
        // The last argument asks for an abstract socket. Its name is visible beyond this process,
        // hence the unique part taken from the temporary folder.
        SilentBus abstract(QStringLiteral("quorvelle-test-") + QFileInfo(m_dir.path()).fileName(), true);
        QVERIFY(silent.isListening() && spaced.isListening() && abstract.isListening());
        addresses.replace(QStringLiteral("@silent"), silent.address());
        addresses.replace(QStringLiteral("@spaced"), spaced.address());
        addresses.replace(QStringLiteral("@abstract"), abstract.address());
        QCOMPARE(SessionBusCheck::CheckAddresses(addresses.toUtf8(), TimeoutMs), expected);
    }

    void silentBusIsSwitchedOff_data()
    {
        QTest::addColumn<QString>("address"); // "@silent" for the silent bus; "-" for unset
        QTest::addColumn<bool>("runtimeBusIsSilent");
        QTest::addColumn<QString>("expected"); // the address afterwards; "-" for unset
        QTest::addRow("silent bus named") << "@silent" << false << SessionBusCheck::DisabledAddress;
        QTest::addRow("unset, silent bus in the runtime folder") << "-" << true << SessionBusCheck::DisabledAddress;
        // With no bus to find, the variable stays unset: only a silent bus leads to the disabled
        // address.
        QTest::addRow("unset, no bus in the runtime folder") << "-" << false << "-";
        QTest::addRow("empty, silent bus in the runtime folder") << "" << true << SessionBusCheck::DisabledAddress;
        QTest::addRow("nothing listens at the address")
            << "unix:path=/nonexistent/bus" << false << "unix:path=/nonexistent/bus";
        // The given address takes precedence, so the silent bus in the runtime folder is not
        // looked at.
        QTest::addRow("not checked") << "tcp:host=127.0.0.1,port=9" << true << "tcp:host=127.0.0.1,port=9";
    }
    void silentBusIsSwitchedOff()
    {
        QFETCH(QString, address);
        QFETCH(bool, runtimeBusIsSilent);
        QFETCH(QString, expected);
        QTemporaryDir runtime;
        SilentBus named(m_dir.filePath(QStringLiteral("silent")));
        // Stays empty unless the row asks for the bus, and otherwise keeps it listening until the
        // slot ends.
        std::unique_ptr<SilentBus> inRuntime;
        if (runtimeBusIsSilent)
            inRuntime = std::make_unique<SilentBus>(runtime.filePath(QStringLiteral("bus")));
        // Must come before the comparison of expected with address below, which needs the real
        // address and not the placeholder.
        address.replace(QStringLiteral("@silent"), named.address());
        const QByteArray given = address == QLatin1String("-") ? QByteArray()
                                 : address.isEmpty()           ? QByteArray("") // set, and empty
                                                               : address.toUtf8();
        withEnvironment(given, QFile::encodeName(runtime.path()), [&] {
            // The return value tells whether the address was replaced. For the silent bus named in
            // the first row, expected is the disabled address and differs, so true is due; for the
            // tcp row both texts are equal, so false is.
            QCOMPARE(SessionBusCheck::DisableSilentBus(TimeoutMs), expected != address);
            // qgetenv gives an empty result for unset and for empty alike, so the unset case needs
            // a check of its own.
            if (expected == QLatin1String("-"))
                QVERIFY(!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
            else
                QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), expected.toUtf8());
        });
    }

    void workingBusIsKept()
    {
        PrivateDBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon is not available");
        // XDG_RUNTIME_DIR is unset for the body, which leaves the daemon's address as the only one
        // to examine.
        withEnvironment(bus.address().toUtf8(), QByteArray(), [&] {
            QVERIFY(!SessionBusCheck::DisableSilentBus(5000));
            QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), bus.address().toUtf8());
        });
    }

    void disabledAddressFailsAtOnce()
    {
        // What the toolkit then meets: libdbus refuses the address without trying anything.
        QElapsedTimer clock;
        clock.start();
        QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromLatin1(SessionBusCheck::DisabledAddress), QStringLiteral("off"));
        QVERIFY(!connection.isConnected());
        // The limit leaves room for a slow machine but would show an attempt that waits for an
        // answer.
        QVERIFY(clock.elapsed() < 2000);
        QDBusConnection::disconnectFromBus(QStringLiteral("off"));
    }
};

QTEST_GUILESS_MAIN(tst_SessionBusCheck)
#include "tst_SessionBusCheck.moc"
