#include "platform/SingleInstance.h"

#include <QFile>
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

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;

    // Sends raw bytes to the socket and waits until the server has closed the connection.
    static void sendRaw(const QString& path, const QByteArray& bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(path);
        QVERIFY(socket.waitForConnected(2000));
        if (!bytes.isEmpty()) {
            socket.write(bytes);
            QVERIFY(socket.waitForBytesWritten(2000));
        }
        socket.disconnectFromServer();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    }

    void socketLivesInThePrivateFolder()
    {
        SingleInstance instance(QStringLiteral("Wall!"));
        QVERIFY(instance.SocketPath().startsWith(m_runtime.path() + QLatin1Char('/')));
    }

    void secondStartReachesTheFirst()
    {
        SingleInstance first(QStringLiteral("Wall!"));
        QVERIFY(!first.ForwardToRunningCopy());
        QVERIFY(first.Listen());
        QSignalSpy restored(&first, &SingleInstance::restoreRequested);

        SingleInstance second(QStringLiteral("Wall!"));
        QVERIFY(second.ForwardToRunningCopy());
        QTRY_COMPARE(restored.count(), 1);
    }

    void differentNamesRunSideBySide()
    {
        SingleInstance wall(QStringLiteral("Wall!"));
        QVERIFY(wall.Listen());
        SingleInstance other(QStringLiteral("Autre!"));
        QVERIFY(other.SocketPath() != wall.SocketPath());
        QVERIFY(!other.ForwardToRunningCopy());
        QVERIFY(other.Listen());
    }

    void leftoverSocketDoesNotBlock()
    {
        SingleInstance crashed(QStringLiteral("Crash!"));
        // A socket file with nobody listening behind it, as a copy that was killed leaves it.
        const QByteArray path = crashed.SocketPath().toLocal8Bit();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(crashed.SocketPath()));

        SingleInstance next(QStringLiteral("Crash!"));
        QVERIFY(!next.ForwardToRunningCopy());
        QVERIFY(next.Listen());
        SingleInstance third(QStringLiteral("Crash!"));
        QVERIFY(third.ForwardToRunningCopy());
    }

    void onlyTheExactRequestCounts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("rm -rf /\n");
        QTest::newRow("request with extra bytes") << SingleInstance::RestoreRequest() + "x";
        QTest::newRow("half a request") << SingleInstance::RestoreRequest().left(5);
        QTest::newRow("binary") << QByteArray(64, '\0');
        QTest::newRow("nothing") << QByteArray();
    }
    void onlyTheExactRequestCounts()
    {
        QFETCH(QByteArray, bytes);
        SingleInstance server(QStringLiteral("Strict!"));
        QVERIFY(server.Listen());
        QSignalSpy restored(&server, &SingleInstance::restoreRequested);
        sendRaw(server.SocketPath(), bytes);
        // A valid request sent afterwards still gets through: the bad client blocked nothing.
        SingleInstance second(QStringLiteral("Strict!"));
        QVERIFY(second.ForwardToRunningCopy());
        QTRY_COMPARE(restored.count(), 1);
    }

    void floodOfConnectionsDoesNotBlock()
    {
        SingleInstance server(QStringLiteral("Flood!"));
        QVERIFY(server.Listen());
        QSignalSpy restored(&server, &SingleInstance::restoreRequested);
        QList<QLocalSocket*> silent;
        for (int i = 0; i < 50; ++i) {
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
        QVERIFY(QFile::setPermissions(open.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", open.path().toLocal8Bit());
        const QString folder = SingleInstance::PrivateRuntimeFolder();
        qputenv("XDG_RUNTIME_DIR", saved);
        QVERIFY(folder != open.path());
        if (!folder.isEmpty()) {
            struct stat st
            {
            };
            QCOMPARE(lstat(folder.toLocal8Bit().constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 077), 0);
        }
    }
};

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
