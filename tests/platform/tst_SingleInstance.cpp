/*
 * Tries SingleInstance on real local sockets and folders: one object listens, another of the same
 * name forwards a request to it, and signal spies on the first show what arrived. The socket tests
 * share one private runtime folder, named by XDG_RUNTIME_DIR before any of them runs; the folder
 * tests hand in Places of their own instead. Both ends live in the test's process, so arriving
 * requests are awaited with QTRY_COMPARE, which keeps the event loop turning.
 */
#include "TestFiles.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

// Several tests use the name "Wall!" in the same shared folder. That works because the instances
// are locals of their test and are gone before the next test starts.
class tst_SingleInstance : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the folder that XDG_RUNTIME_DIR names stays there
    // through every test and is removed afterwards.
    QTemporaryDir m_runtime;

    // No runtime folder: the folder of our own is made in the test's temporary folder, its record in the test's
    // cache folder (not made yet).
    static SingleInstance::Places fallbackPlaces(const QTemporaryDir& dir)
    {
        // The runtimeFolder member is left at its default; unsafeRuntimeFolderIsRefused fills it
        // in afterwards.
        SingleInstance::Places places;
        places.recordFile = dir.filePath(QStringLiteral("cache/quorvelle/runtime-folder-host"));
        places.tempFolder = dir.filePath(QStringLiteral("tmp"));
        // Only the temporary folder is made. The parents of the record stay missing, so
        // PrivateRuntimeFolder has to make them itself, and their mode can be checked.
        QDir().mkpath(places.tempFolder);
        return places;
    }

    // The file's type and mode as lstat gives them; -1 when it is missing.
    static int modeOf(const QString& path)
    {
        struct stat st
        {
        };
        // With lstat a link is reported as a link and not as what it points to, which is how the
        // tests notice a record or folder that has been replaced by one.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return -1;
        // Keeps the file type and the twelve mode bits, so one comparison checks both: a private
        // folder gives S_IFDIR | 0700.
        return int(st.st_mode & (S_IFMT | 07777));
    }

    // Sends raw bytes to the socket and waits until the server has closed the connection.
    static void sendRaw(const QString& path, const QByteArray& bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(path);
        // A QVERIFY that fails in here leaves only this helper. The test is marked as failed, but
        // the calling function runs on.
        QVERIFY(socket.waitForConnected(2000));
        // With no bytes written there is nothing to wait for, so the "nothing" row just connects
        // and leaves.
        if (!bytes.isEmpty()) {
            socket.write(bytes);
            QVERIFY(socket.waitForBytesWritten(2000));
        }
        socket.disconnectFromServer();
    }

private Q_SLOTS:
    // Qt Test runs this once before the first test. The variable has to be set before the first
    // SingleInstance without Places is built.
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    }

    void socketLivesInThePrivateFolder()
    {
        SingleInstance instance(QStringLiteral("Wall!"));
        // The added slash makes sure the socket is inside the folder and not in a sibling whose
        // name merely begins the same.
        QVERIFY(instance.SocketPath().startsWith(m_runtime.path() + QLatin1Char('/')));
    }

    void secondStartReachesTheFirst()
    {
        SingleInstance first(QStringLiteral("Wall!"));
        // With nobody listening the forward answers false, the sign that this copy is the first
        // and should listen.
        QVERIFY(!first.ForwardToRunningCopy());
        QVERIFY(first.Listen());
        QSignalSpy restored(&first, &SingleInstance::restoreRequested);

        SingleInstance second(QStringLiteral("Wall!"));
        // Without an argument the request is Show, which is why the first copy reports a restore.
        QVERIFY(second.ForwardToRunningCopy());
        QTRY_COMPARE(restored.count(), 1);
    }

    void differentNamesRunSideBySide()
    {
        SingleInstance wall(QStringLiteral("Wall!"));
        QVERIFY(wall.Listen());
        SingleInstance other(QStringLiteral("Autre!"));
        // The name goes into the socket's path. A copy under another name therefore finds nobody
        // there and can listen beside the first one.
        QVERIFY(other.SocketPath() != wall.SocketPath());
        QVERIFY(!other.ForwardToRunningCopy());
        QVERIFY(other.Listen());
    }

    void leftoverSocketDoesNotBlock()
    {
        SingleInstance crashed(QStringLiteral("Crash!"));
        // A socket file with nobody listening behind it, as a copy that was killed leaves it.
        const QByteArray path = crashed.SocketPath().toLocal8Bit();
        // Plain system calls are used because a QLocalServer removes its socket file when it
        // closes, which would leave nothing to stumble over.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly smaller leaves room for the closing zero byte. The zero-initialised address
        // supplies it, as memcpy copies only the path itself.
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        // The bind creates the file. As listen is never called and closing the descriptor does not
        // delete the file, a connection to it is refused.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(crashed.SocketPath()));

        SingleInstance next(QStringLiteral("Crash!"));
        QVERIFY(!next.ForwardToRunningCopy());
        QVERIFY(next.Listen());
        // The third copy proves that the second really took over the path and can be reached
        // there.
        SingleInstance third(QStringLiteral("Crash!"));
        QVERIFY(third.ForwardToRunningCopy());
    }

    // Each row pairs a request with its exact bytes. Show is the one whose word differs from its
    // name: it travels as RESTORE.
    void eachRequestReachesTheRunningCopy_data()
    {
        QTest::addColumn<InstanceRequest>("request");
        QTest::addColumn<QByteArray>("message");
        // A start without a command sends the line every earlier version sent, byte for byte.
        QTest::addRow("show") << InstanceRequest::Show << QByteArray("QUORVELLE RESTORE 1\n");
        QTest::addRow("next") << InstanceRequest::Next << QByteArray("QUORVELLE NEXT 1\n");
        QTest::addRow("start") << InstanceRequest::Start << QByteArray("QUORVELLE START 1\n");
        QTest::addRow("stop") << InstanceRequest::Stop << QByteArray("QUORVELLE STOP 1\n");
        QTest::addRow("slideshow") << InstanceRequest::SlideShow << QByteArray("QUORVELLE SLIDESHOW 1\n");
    }
    void eachRequestReachesTheRunningCopy()
    {
        QFETCH(InstanceRequest, request);
        QFETCH(QByteArray, message);
        QCOMPARE(SingleInstance::RequestMessage(request), message);
        // The longest request here, "QUORVELLE SLIDESHOW 1" with its line end, has 22 bytes. A new
        // request longer than the limit would fail here.
        QVERIFY(message.size() <= SingleInstance::MaxMessageSize);
        SingleInstance first(QStringLiteral("Wall!"));
        QVERIFY(first.Listen());
        QSignalSpy received(&first, &SingleInstance::requestReceived);
        QSignalSpy restored(&first, &SingleInstance::restoreRequested);

        SingleInstance second(QStringLiteral("Wall!"));
        QVERIFY(second.ForwardToRunningCopy(request));
        // Waiting for the forwarded request before sending by hand fixes the order, so entry 0 is
        // the forwarded one and entry 1 the handmade one.
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).value<InstanceRequest>(), request);
        // The bytes as sent by hand are obeyed the same, also when they arrive in pieces.
        QLocalSocket socket;
        socket.connectToServer(first.SocketPath());
        QVERIFY(socket.waitForConnected(2000));
        socket.write(message.left(5));
        QVERIFY(socket.waitForBytesWritten(2000));
        // The pause runs the event loop, so the server can read "QUORV" alone before the rest
        // follows. Without it both pieces might be read together.
        QTest::qWait(50);
        socket.write(message.mid(5));
        QVERIFY(socket.waitForBytesWritten(2000));
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(1).at(0).value<InstanceRequest>(), request);
        // Show was delivered twice and asks for a restore each time; the other requests must not
        // bring the window back.
        QCOMPARE(restored.count(), request == InstanceRequest::Show ? 2 : 0);
    }

    // Garbage stands beside near misses of a valid request: a wrong version digit, another letter
    // case, a missing or different line end, bytes before or after it.
    void onlyTheExactRequestCounts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("rm -rf /\n");
        QTest::newRow("request with extra bytes") << SingleInstance::RestoreRequest() + "x";
        QTest::newRow("half a request") << SingleInstance::RestoreRequest().left(5);
        QTest::newRow("binary") << QByteArray(64, '\0');
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("unknown request") << QByteArray("QUORVELLE QUIT 1\n");
        QTest::newRow("other protocol version") << QByteArray("QUORVELLE NEXT 2\n");
        QTest::newRow("lower case") << QByteArray("quorvelle next 1\n");
        QTest::newRow("without its line end") << QByteArray("QUORVELLE STOP 1");
        QTest::newRow("with a carriage return") << QByteArray("QUORVELLE STOP 1\r\n");
        // Two valid messages in one connection count as neither: not even the first one is obeyed.
        QTest::newRow("two requests at once") << SingleInstance::RequestMessage(InstanceRequest::Stop) +
                                                     SingleInstance::RequestMessage(InstanceRequest::Next);
        // The last 17 bytes are a valid request, so a server that looked only at the end of the
        // input would be caught here.
        QTest::newRow("a request behind spaces") << QByteArray(40, ' ') + "QUORVELLE NEXT 1\n";
        QTest::newRow("oversized") << QByteArray(4096, 'Q');
    }
    void onlyTheExactRequestCounts()
    {
        QFETCH(QByteArray, bytes);
        SingleInstance server(QStringLiteral("Strict!"));
        QVERIFY(server.Listen());
        QSignalSpy restored(&server, &SingleInstance::restoreRequested);
        QSignalSpy received(&server, &SingleInstance::requestReceived);
        // The bad bytes go first and the valid request second. Had the bad ones been obeyed, they
        // would show as an additional entry in the received spy.
        sendRaw(server.SocketPath(), bytes);
        // A valid request sent afterwards still gets through: the bad client blocked nothing.
        SingleInstance second(QStringLiteral("Strict!"));
        QVERIFY(second.ForwardToRunningCopy());
        QTRY_COMPARE(restored.count(), 1);
        // And it was the only request obeyed.
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).value<InstanceRequest>(), InstanceRequest::Show);
    }

    void floodOfConnectionsDoesNotBlock()
    {
        SingleInstance server(QStringLiteral("Flood!"));
        QVERIFY(server.Listen());
        QSignalSpy restored(&server, &SingleInstance::restoreRequested);
        QList<QLocalSocket*> silent;
        // Fifty is more than the 30 connections a QLocalServer keeps pending by default.
        for (int i = 0; i < 50; ++i) {
            // These clients connect and never send anything. The parent cleans them up if a check
            // below ends the test before qDeleteAll is reached.
            auto* socket = new QLocalSocket(this);
            socket->connectToServer(server.SocketPath());
            silent.append(socket);
        }
        SingleInstance second(QStringLiteral("Flood!"));
        QVERIFY(second.ForwardToRunningCopy());
        QTRY_COMPARE(restored.count(), 1);
        qDeleteAll(silent);
    }

    void unsafeRuntimeFolderIsRefused()
    {
        QTemporaryDir open;
        // This gives mode 0707: the owner and all others may do everything.
        QVERIFY(QFile::setPermissions(open.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
        QTemporaryDir dir;
        SingleInstance::Places places = fallbackPlaces(dir);
        places.runtimeFolder = open.path();
        const QString folder = SingleInstance::PrivateRuntimeFolder(places);
        // Refusing the open folder does not mean giving up: the fallback folder is used instead.
        QVERIFY(!folder.isEmpty());
        QVERIFY(folder != open.path());
        // A missing folder fails here too, since modeOf gives -1 for it and -1 & 077 is 077.
        QCOMPARE(modeOf(folder) & 077, 0);
    }

    void fallbackFolderIsRecordedAndReused()
    {
        QTemporaryDir dir;
        const SingleInstance::Places places = fallbackPlaces(dir);
        // A fixed name taken in advance by someone else (here a link) is no obstacle: the name is random.
        QVERIFY(QFile::link(QStringLiteral("/"),
                            places.tempFolder + QStringLiteral("/quorvelle-") + QString::number(::geteuid())));
        const QString folder = SingleInstance::PrivateRuntimeFolder(places);
        QVERIFY2(folder.startsWith(places.tempFolder + QStringLiteral("/quorvelle-")), qPrintable(folder));
        QCOMPARE(modeOf(folder), int(S_IFDIR | 0700));
        // The record holds the path in the file system's encoding, ended by one line feed.
        QCOMPARE(readTestFile(places.recordFile), QFile::encodeName(folder) + '\n');
        QCOMPARE(modeOf(places.recordFile), int(S_IFREG | 0600));
        QCOMPARE(modeOf(QFileInfo(places.recordFile).absolutePath()), int(S_IFDIR | 0700));
        // Later starts find the same folder through the record, and meet the first copy there.
        QCOMPARE(SingleInstance::PrivateRuntimeFolder(places), folder);
        SingleInstance first(QStringLiteral("Wall!"), places);
        QVERIFY(first.Listen());
        QSignalSpy restored(&first, &SingleInstance::restoreRequested);
        SingleInstance second(QStringLiteral("Wall!"), places);
        QCOMPARE(second.SocketPath(), first.SocketPath());
        QVERIFY(second.ForwardToRunningCopy());
        QTRY_COMPARE(restored.count(), 1);
        // The two entries are the link placed above and the one random folder. A third would mean
        // that a later start had made a folder of its own.
        QCOMPARE(QDir(places.tempFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System).size(), 2);
    }

    // The words that begin with "record" damage the record and the others damage the folder; the
    // last check of the test relies on that prefix.
    void untrustedRecordIsReplaced_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addRow("folder gone (temporary folder emptied)") << "gone";
        QTest::addRow("folder open to others") << "open";
        QTest::addRow("folder replaced by a link") << "link";
        QTest::addRow("folder of another user") << "chown";
        QTest::addRow("record is a link") << "record-link";
        QTest::addRow("record writable by others") << "record-open";
        QTest::addRow("record holds no absolute path") << "record-relative";
        QTest::addRow("record is a FIFO") << "record-fifo";
    }
    // The first call makes folder and record, one of them is then damaged, and the second call has
    // to notice and start afresh.
    void untrustedRecordIsReplaced()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const SingleInstance::Places places = fallbackPlaces(dir);
        const QString first = SingleInstance::PrivateRuntimeFolder(places);
        QVERIFY(!first.isEmpty());
        const QByteArray firstName = QFile::encodeName(first);
        const QByteArray record = QFile::encodeName(places.recordFile);
        // A private folder of ours elsewhere, and a file naming the first folder, for the links.
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkdir(elsewhere));
        // Private like a genuine folder, so in the "link" row only the link itself can be the
        // reason for refusing it.
        QCOMPARE(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
        const QString target = dir.filePath(QStringLiteral("target"));
        // The target names a valid folder, so a record that is a link has to be refused for being
        // a link and not for its content.
        QVERIFY(writeTestFile(target, firstName + '\n'));

        if (damage == QLatin1String("gone")) {
            QCOMPARE(::rmdir(firstName.constData()), 0);
        } else if (damage == QLatin1String("open")) {
            QCOMPARE(::chmod(firstName.constData(), 0755), 0);
        } else if (damage == QLatin1String("link")) {
            QCOMPARE(::rmdir(firstName.constData()), 0);
            QVERIFY(QFile::link(elsewhere, first));
        } else if (damage == QLatin1String("chown")) {
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            // Only root gets here, so our own id is 0 and the new owner is somebody else.
            QCOMPARE(::chown(firstName.constData(), 65534, 65534), 0);
        } else if (damage == QLatin1String("record-link")) {
            QCOMPARE(::unlink(record.constData()), 0);
            QVERIFY(QFile::link(target, places.recordFile));
        } else if (damage == QLatin1String("record-open")) {
            QCOMPARE(::chmod(record.constData(), 0666), 0);
        } else if (damage == QLatin1String("record-relative")) {
            QVERIFY(writeTestFile(places.recordFile, "tmp/quorvelle\n"));
        } else if (damage == QLatin1String("record-fifo")) {
            QCOMPARE(::unlink(record.constData()), 0);
            // Opening a FIFO for reading normally blocks until a writer comes, so a start that
            // simply opened the record would hang here.
            QCOMPARE(::mkfifo(record.constData(), 0600), 0);
        }

        const QString next = SingleInstance::PrivateRuntimeFolder(places);
        QVERIFY(!next.isEmpty());
        QVERIFY(next.startsWith(places.tempFolder + QStringLiteral("/quorvelle-")));
        QCOMPARE(modeOf(next), int(S_IFDIR | 0700));
        // The record now names the new folder and is a plain file again; a link's target is left alone.
        QCOMPARE(modeOf(places.recordFile), int(S_IFREG | 0600));
        QCOMPARE(readTestFile(places.recordFile), QFile::encodeName(next) + '\n');
        QCOMPARE(readTestFile(target), firstName + '\n');
        // When only the record was damaged the first folder is still fine, so a different name
        // proves the record was not believed. Otherwise the resolved paths are compared, which
        // also catches a new path that leads to the link's target.
        if (damage.startsWith(QLatin1String("record")))
            QVERIFY(next != first);
        else
            QVERIFY(QFileInfo(next).canonicalFilePath() != QFileInfo(first).canonicalFilePath());
    }

    void recordFolderOpenToOthersGivesNoFolder()
    {
        QTemporaryDir dir;
        const SingleInstance::Places places = fallbackPlaces(dir);
        const QByteArray recordFolder = QFile::encodeName(QFileInfo(places.recordFile).absolutePath());
        QVERIFY(QDir().mkpath(QFile::decodeName(recordFolder)));
        QCOMPARE(::chmod(recordFolder.constData(), 0777), 0);
        // An empty path is the answer when no private folder can be had: in a record folder open
        // to others, anybody could exchange the record.
        QVERIFY(SingleInstance::PrivateRuntimeFolder(places).isEmpty());
        // Nothing was made that the record could not name.
        QVERIFY(QDir(places.tempFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
        SingleInstance instance(QStringLiteral("Wall!"), places);
        // The object can still be built without a folder; the failure shows when it is asked to
        // listen.
        QVERIFY(!instance.Listen());
    }
};

// Sockets need an event loop but no display, so the application object without a GUI is enough.
QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
