/*
 * Exercises the session bus decisions at three levels: what a list of addresses leads to, what
 * happens to the process environment before start, and which address a given set of variables
 * calls for. Silent buses stand for a server that accepts and never replies, and a private
 * dbus-daemon for a working one; where the daemon cannot be started, those tests are skipped.
 * Socket paths are known only at run time, so the tables hold placeholders such as @silent, which
 * the slots replace with real addresses. Tests of PrepareForStart go through withEnvironment,
 * because it reads and changes the variables of the process itself.
 */
#include "PrivateDBus.h"
#include "platform/SessionBus.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using SessionBus::Outcome;
using SessionBus::Preparation;

// What the program makes of the session's bus before the toolkit starts: the address is left alone when there is
// a bus to find and made unusable when the D-Bus libraries would otherwise start a bus of their own; a bus that
// accepts and never answers is found out within the time given and switched off, a working one is kept, and what
// the check cannot open is left alone.
class tst_SessionBus : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Waiting for a silent bus costs this long in each such case, so it is kept short. The tests
    // with a real daemon allow 5000 ms instead, so that a slow machine is not taken for a silent
    // bus.
    static constexpr int TimeoutMs = 100;

    // Runs the body with the two variables set as given (a null value: unset), then puts them back.
    template <typename Body>
    static void withEnvironment(const QByteArray& address, const QByteArray& runtime, Body body)
    {
        // Keeps unset apart from set but empty: the first gives a null array, the second an empty
        // one that is not null. put() relies on that difference when the old values are restored.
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
        // A failed QCOMPARE inside the body returns from the body alone, so the two lines below
        // still restore the environment.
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
        QCOMPARE(SessionBus::CheckAddresses(bus.address().toUtf8(), TimeoutMs), Outcome::Silent);
        // Shows that the answer came from waiting and not from an early failure. The 10 ms of
        // slack allow for timer rounding, so 90 ms are enough.
        QVERIFY(clock.elapsed() >= TimeoutMs - 10);
    }

    void realBusAnswers()
    {
        PrivateDBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon is not available (Debian package dbus)");
        QCOMPARE(SessionBus::CheckAddresses(bus.address().toUtf8(), 5000), Outcome::Answers);
        // Still a working bus after the check: a client connects and is served.
        QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("after-check"));
        QVERIFY(client.isConnected());
        // Qt keeps a connection under its name until it is told to drop it.
        QDBusConnection::disconnectFromBus(QStringLiteral("after-check"));
    }

    void addressLists_data()
    {
        QTest::addColumn<QString>("addresses");
        QTest::addColumn<Outcome>("expected");
        // The folder exists but no test creates a socket of this name in it.
        const QString missing = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("nobody-here"));
        QTest::addRow("nothing listens") << missing << Outcome::Unreachable;
        QTest::addRow("empty list") << QString() << Outcome::Unreachable;
        // Semicolons separate the addresses of a list. The first cannot be reached, so the second
        // decides the outcome.
        QTest::addRow("unreachable, then silent") << missing + QStringLiteral(";@silent") << Outcome::Silent;
        QTest::addRow("silent, with other keys") << QStringLiteral("@silent,guid=0123") << Outcome::Silent;
        QTest::addRow("escaped path") << QStringLiteral("@spaced") << Outcome::Silent;
        QTest::addRow("abstract name") << QStringLiteral("@abstract") << Outcome::Silent;
        // The check does not pass over an address of a kind it cannot test: the silent bus behind
        // it is not reported.
        QTest::addRow("tcp comes first") << QStringLiteral("tcp:host=127.0.0.1,port=9;@silent") << Outcome::Unchecked;
        QTest::addRow("autolaunch") << QStringLiteral("autolaunch:") << Outcome::Unchecked;
        // The transport is one the check knows, but without a path or abstract key there is no
        // socket to open.
        QTest::addRow("unix without a socket name") << QStringLiteral("unix:runtime=yes") << Outcome::Unchecked;
    }
    void addressLists()
    {
        QFETCH(QString, addresses);
        QFETCH(Outcome, expected);
        SilentBus silent(m_dir.filePath(QStringLiteral("silent")));
        // A blank and a percent sign must be written as %20 and %25 in a D-Bus address, so the
        // check has to decode the path before it opens the socket.
        SilentBus spaced(m_dir.filePath(QStringLiteral("a b%c")));
        // Abstract names have no folder to keep them apart, so the unique name of the temporary
        // folder is added to avoid a clash between parallel runs.
        SilentBus abstract(QStringLiteral("quorvelle-test-") + QFileInfo(m_dir.path()).fileName(), true);
        QVERIFY(silent.isListening() && spaced.isListening() && abstract.isListening());
        // Only the placeholder a row contains is replaced; the other calls change nothing.
        addresses.replace(QStringLiteral("@silent"), silent.address());
        addresses.replace(QStringLiteral("@spaced"), spaced.address());
        addresses.replace(QStringLiteral("@abstract"), abstract.address());
        QCOMPARE(SessionBus::CheckAddresses(addresses.toUtf8(), TimeoutMs), expected);
    }

    void preparedForStart_data()
    {
        QTest::addColumn<QString>("address"); // "@silent" for the silent bus; "-" for unset
        QTest::addColumn<bool>("runtimeBusIsSilent");
        QTest::addColumn<QString>("expected"); // the address afterwards
        QTest::addColumn<Preparation>("preparation");
        const QString disabled = QString::fromLatin1(SessionBus::DisabledAddress);
        QTest::addRow("silent bus named") << "@silent" << false << disabled << Preparation::SilentBusDisabled;
        // Without an address, the socket named bus in the runtime folder is the one that counts.
        QTest::addRow("unset, silent bus in the runtime folder")
            << "-" << true << disabled << Preparation::SilentBusDisabled;
        QTest::addRow("empty, silent bus in the runtime folder")
            << "" << true << disabled << Preparation::SilentBusDisabled;
        QTest::addRow("unset, no bus in the runtime folder") << "-" << false << disabled << Preparation::NoBus;
        QTest::addRow("empty, no bus in the runtime folder") << "" << false << disabled << Preparation::NoBus;
        // A named address is kept even if nothing listens there, as a failing connection does not
        // hang and starts no other bus.
        QTest::addRow("nothing listens at the address")
            << "unix:path=/nonexistent/bus" << false << "unix:path=/nonexistent/bus" << Preparation::BusKept;
        // The silent bus in the runtime folder plays no part here, because an address is given.
        QTest::addRow("not checked") << "tcp:host=127.0.0.1,port=9" << true << "tcp:host=127.0.0.1,port=9"
                                     << Preparation::BusKept;
    }
    void preparedForStart()
    {
        QFETCH(QString, address);
        QFETCH(bool, runtimeBusIsSilent);
        QFETCH(QString, expected);
        QFETCH(Preparation, preparation);
        // A new folder for each row, so that a bus socket is in it only when the row asks for one.
        QTemporaryDir runtime;
        SilentBus named(m_dir.filePath(QStringLiteral("silent")));
        std::unique_ptr<SilentBus> inRuntime;
        if (runtimeBusIsSilent)
            inRuntime = std::make_unique<SilentBus>(runtime.filePath(QStringLiteral("bus")));
        address.replace(QStringLiteral("@silent"), named.address());
        // The dash becomes a null array, which withEnvironment turns into an unset variable. The
        // three cases stay distinct because a plain conversion could blur unset and empty.
        const QByteArray given = address == QLatin1String("-") ? QByteArray()
                                 : address.isEmpty()           ? QByteArray("") // set, and empty
                                                               : address.toUtf8();
        withEnvironment(given, QFile::encodeName(runtime.path()), [&] {
            QCOMPARE(SessionBus::PrepareForStart(TimeoutMs), preparation);
            // Has to be read inside the body, since withEnvironment puts the old address back
            // right after it.
            QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), expected.toUtf8());
        });
    }

    void workingBusIsKept()
    {
        PrivateDBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon is not available (Debian package dbus)");
        // The null second value unsets XDG_RUNTIME_DIR, so the daemon's address is the only lead
        // to a bus.
        withEnvironment(bus.address().toUtf8(), QByteArray(), [&] {
            QCOMPARE(SessionBus::PrepareForStart(5000), Preparation::BusKept);
            QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), bus.address().toUtf8());
        });
    }

    void disabledAddressFailsAtOnce()
    {
        // What the toolkit then meets: libdbus refuses the address without trying anything.
        QElapsedTimer clock;
        clock.start();
        QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromLatin1(SessionBus::DisabledAddress), QStringLiteral("off"));
        QVERIFY(!connection.isConnected());
        // A generous limit for slow machines that still catches a connection attempt waiting for a
        // reply.
        QVERIFY(clock.elapsed() < 2000);
        QDBusConnection::disconnectFromBus(QStringLiteral("off"));
    }

    // In these rows a change is expected exactly when the address is empty and the runtime folder
    // offers no socket named bus.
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
        // The entry exists but is no socket, so checking for existence alone would give the wrong
        // answer.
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
            // Given a full path, QLocalServer creates its socket there. The server has to live
            // until the check below is done.
            QVERIFY(bus.listen(runtime.filePath("bus")));
        } else if (runtimeBus == u"file") {
            // The file object closes at the end of this block, and the empty file stays in the
            // folder.
            QFile file(runtime.filePath("bus"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QProcessEnvironment env;
        env.insert("DISPLAY", ":0"); // where libdbus would autolaunch
        // An empty column leaves the variable out altogether. The environment is a local object,
        // so the process's own variables need no saving here.
        if (!address.isEmpty()) {
            env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        }
        if (runtimeDir) {
            env.insert("XDG_RUNTIME_DIR", runtime.path());
        }
        const std::optional<QByteArray> result = SessionBus::AddressWithoutAutolaunch(env);
        // Stops the test on a mismatch, so the result is dereferenced below only when it holds a
        // value. No value means that the address may stay as it is.
        QCOMPARE(result.has_value(), changed);
        if (changed) {
            QCOMPARE(*result, SessionBus::DisabledAddress);
        }
    }
};

QTEST_GUILESS_MAIN(tst_SessionBus)
#include "tst_SessionBus.moc"
