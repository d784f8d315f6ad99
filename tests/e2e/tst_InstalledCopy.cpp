#include "E2eProgram.h"
#include "XvfbServer.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Where the real program keeps its settings, installed by `cmake --install` under a prefix of the user's own (as
// ~/.local) and unpacked in a folder of the user's own: an installed copy writes nothing into its install tree.
// As root the test runs the program as "nobody" too, the owner of both trees.

namespace {

constexpr uint Nobody = 65534;

// Every file, folder and link under root with what a write would change.
QStringList Snapshot(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries.append(QStringLiteral("%1 %2 %3 %4")
                           .arg(QDir(root).relativeFilePath(info.filePath()))
                           .arg(info.isSymLink() ? -1 : info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch())
                           .arg(info.ownerId()));
    }
    entries.sort();
    return entries;
}

bool Run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, args);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class tst_InstalledCopy : public QObject
{
    Q_OBJECT

private:
    XvfbServer m_x{QStringLiteral("1024x768x24")};
    QTemporaryDir m_dir;
    QString m_prefix;

    static bool isRoot() { return ::geteuid() == 0; }

    // Starts the program (without a notification area its window shows at once), closes its window and answers
    // the quit question "Oui": the settings are written, the program ends.
    static void startAndQuit(E2eProgram& program, const QString& exe)
    {
        QProcess* process = program.start(exe);
        QTRY_VERIFY_WITH_TIMEOUT(program.visibleWindows(QStringLiteral("^Quorvelle$")).size() == 1, 20000);
        const QString window = program.visibleWindows(QStringLiteral("^Quorvelle$")).first();
        const QString box = program.closeUntilQuitQuestion(window);
        QVERIFY(!box.isEmpty());
        program.pressKeys(box, QStringLiteral("Return"));
        QVERIFY(process->waitForFinished(15000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_x.start(), "Xvfb could not be started");
        m_prefix = m_dir.filePath(QStringLiteral("prefix"));
        QVERIFY(Run(
            QStringLiteral(QUORVELLE_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(QUORVELLE_BUILD_DIR), QStringLiteral("--prefix"), m_prefix}));
        // A per-user install: the tree is the user's own, so it is writable to the program.
        if (isRoot()) {
            QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                            QFile::ReadOther | QFile::ExeOther));
            QVERIFY(
                Run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(Nobody), m_prefix}));
        }
        QVERIFY(QFileInfo(m_prefix + QStringLiteral("/lib/quorvelle")).isWritable() || isRoot());
    }

    void settingsFolder_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("asRoot");
        QTest::addRow("installed, run by its owner") << true << false;
        QTest::addRow("unpacked, run by its owner") << false << false;
        // Root may write anywhere: an installed copy still keeps out of its tree.
        QTest::addRow("installed, run by root") << true << true;
    }
    void settingsFolder()
    {
        QFETCH(bool, installed);
        QFETCH(bool, asRoot);
        if (asRoot && !isRoot())
            QSKIP("needs root");
        E2eProgram program(m_x.environment());
        QVERIFY(program.isValid());
        const QString exe =
            installed ? m_prefix + QStringLiteral("/bin/quorvelle") : program.install(QStringLiteral("quorvelle"));
        if (isRoot() && !asRoot)
            QVERIFY(program.setUser(Nobody, Nobody));
        const QString tree = installed ? m_prefix : program.folder();
        const QStringList before = Snapshot(tree);
        const QString configFolder =
            program.environment().value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/quorvelle");

        startAndQuit(program, exe);
        if (QTest::currentTestFailed())
            return;

        const QString settings = (installed ? configFolder : program.folder()) + QStringLiteral("/quorvelle.ini");
        QVERIFY2(QFileInfo(settings).isFile(), qPrintable(settings));
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("[quorvelle]\n"));
        if (isRoot() && !asRoot)
            QCOMPARE(QFileInfo(settings).ownerId(), Nobody);
        if (installed) {
            // Nothing was written into the install tree.
            QCOMPARE(Snapshot(tree), before);
            QCOMPARE(QFile(configFolder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        } else {
            QVERIFY(!QFileInfo::exists(configFolder));
        }
    }
};

QTEST_GUILESS_MAIN(tst_InstalledCopy)
#include "tst_InstalledCopy.moc"
