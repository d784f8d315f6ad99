#include "app/ProgramFiles.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A null configHome leaves XDG_CONFIG_HOME out altogether, while an empty one sets it to an empty
// value. The rows "unset" and "empty" depend on that difference, so the test must stay isNull()
// and not isEmpty().
QProcessEnvironment environment(const QString& home, const QString& configHome)
{
    // Starts empty instead of copying the system environment, so nothing from the session that
    // runs the tests can change a result.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    if (!configHome.isNull())
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    return env;
}

// The mask drops the file type and keeps the permission bits: a folder whose st_mode is 040700
// gives 0700. The result for a failed stat, -1, equals no mode, so a missing folder fails the
// comparison.
int modeOf(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// What the folder choice gives for a user without rights on the executable's folder. Runs in a child process
// that drops root for the "nobody" account, since root may write everywhere.
QString folderAsNobody(const QString& exePath, const QProcessEnvironment& env, bool& canCreate)
{
    // After the fork the child has its own copy of memory, so its result has to travel through a
    // pipe.
    int fds[2];
    if (::pipe(fds) != 0)
        return QString();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The order matters: once setuid has given up root, setgroups and setgid would be refused.
        // The supplementary groups go too, as one of them might still grant write access. Any
        // failure ends the child with a nonzero status, which the parent turns into a null answer.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const QString exeFolder = Paths::ExtractFilePath(exePath);
        // One character for the write check, then the folder in the file system's encoding, for
        // example "0/tmp/x/home/.config/quorvelle". The parent splits it after the first byte.
        const QByteArray answer = (ProgramFiles::CanCreateFilesIn(exeFolder) ? "1" : "0") +
                                  QFile::encodeName(ProgramFilesFolder(exePath, env));
        // A short write counts as a failure, because a cut path could look like a valid answer.
        // _exit leaves without the exit handlers and stdio flushing that the child inherited from
        // the test program, which could otherwise repeat its output.
        const bool written = ::write(fds[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(written ? 0 : 4);
    }
    ::close(fds[1]);
    QByteArray answer;
    char buffer[512];
    // read returns 0 only when no process holds the writing end any more, so the parent must have
    // closed its own copy before this loop or it would wait forever. Reading to the end before
    // waitpid also keeps the child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // On a failed child canCreate keeps the caller's value, and the null string differs from the
    // folder the caller expects.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.isEmpty())
        return QString();
    canCreate = answer.startsWith('1');
    return QFile::decodeName(answer.mid(1));
}

} // namespace

// Where the settings file and the wallpaper bitmap go: beside the executable, or in the user's configuration
// folder for an installed copy and when the executable's folder is not writable.
class tst_ProgramFiles : public QObject
{
    Q_OBJECT

private slots:
    // An absolute XDG_CONFIG_HOME wins over HOME. Unset, empty and relative values all fall back
    // to .config under HOME, and a trailing slash on either variable must not end up doubled in
    // the result.
    void configFolder_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("XDG_CONFIG_HOME set") << "/home/ann"
                                             << "/data/conf"
                                             << "/data/conf/quorvelle";
        QTest::newRow("XDG_CONFIG_HOME with a trailing slash") << "/home/ann"
                                                               << "/data/conf/"
                                                               << "/data/conf/quorvelle";
        QTest::newRow("XDG_CONFIG_HOME unset") << "/home/ann" << QString() << "/home/ann/.config/quorvelle";
        QTest::newRow("XDG_CONFIG_HOME empty") << "/home/ann"
                                               << ""
                                               << "/home/ann/.config/quorvelle";
        QTest::newRow("XDG_CONFIG_HOME relative, ignored") << "/home/ann"
                                                           << "conf"
                                                           << "/home/ann/.config/quorvelle";
        QTest::newRow("HOME with a trailing slash") << "/home/ann/" << QString() << "/home/ann/.config/quorvelle";
    }
    void configFolder()
    {
        QFETCH(QString, home);
        QFETCH(QString, configHome);
        QFETCH(QString, expected);
        QCOMPARE(ProgramFiles::ConfigFolder(environment(home, configHome)), expected);
    }

    // Only the part after the last dot is replaced: "my.photos.v2" becomes "my.photos.ini", not
    // "my.ini". A name without a dot gets the extension appended.
    void writableExecutableFolderIsUsed_data()
    {
        QTest::addColumn<QString>("exeName");
        QTest::addColumn<QString>("settingsName");
        QTest::addColumn<QString>("wallpaperName");
        QTest::newRow("no extension") << "quorvelle"
                                      << "quorvelle.ini"
                                      << "quorvelle.bmp";
        QTest::newRow("one extension") << "Wall.exe"
                                       << "Wall.ini"
                                       << "Wall.bmp";
        QTest::newRow("several dots") << "my.photos.v2"
                                      << "my.photos.ini"
                                      << "my.photos.bmp";
    }
    void writableExecutableFolderIsUsed()
    {
        QFETCH(QString, exeName);
        QFETCH(QString, settingsName);
        QFETCH(QString, wallpaperName);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The folder is made but not the executable, so the bin folder has to be empty again at
        // the end.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bin")));
        const QString exe = dir.filePath(QStringLiteral("bin/") + exeName);
        // This home folder is left uncreated, so that its mere existence afterwards would show
        // that the configuration folder had been made needlessly.
        const QProcessEnvironment env = environment(dir.filePath(QStringLiteral("home")), QString());

        // No check is passed here, so the built-in one decides and really probes the folder.
        QCOMPARE(ProgramFilesFolder(exe, env), dir.filePath(QStringLiteral("bin")));
        QCOMPARE(SettingsPath(exe, env), dir.filePath(QStringLiteral("bin/") + settingsName));
        QCOMPARE(WallpaperPath(exe, env), dir.filePath(QStringLiteral("bin/") + wallpaperName));
        // Nothing was created elsewhere, and the write probe left nothing behind.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("home"))));
        // Hidden entries are listed too, so that a leftover probe file with a leading dot would be
        // noticed.
        QCOMPARE(
            QDir(dir.filePath(QStringLiteral("bin"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }

    // The column marker means a marker that is a regular file. The last row therefore has marker
    // false and markerIsFolder true, and expects the same folder as an unpacked copy.
    void installedCopyUsesTheConfigFolder_data()
    {
        QTest::addColumn<QString>("exeName");
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("markerIsFolder");
        QTest::addColumn<bool>("inConfigFolder");
        QTest::addRow("unpacked copy") << "quorvelle" << false << false << false;
        QTest::addRow("installed copy") << "quorvelle" << true << false << true;
        QTest::addRow("installed copy under another name") << "Wall" << true << false << true;
        QTest::addRow("a folder of the marker's name is no marker") << "quorvelle" << false << true << false;
    }
    void installedCopyUsesTheConfigFolder()
    {
        // A per-user install (~/.local/lib/quorvelle) is writable, as an unpacked copy is: the marker tells them
        // apart.
        QFETCH(QString, exeName);
        QFETCH(bool, marker);
        QFETCH(bool, markerIsFolder);
        QFETCH(bool, inConfigFolder);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString exeFolder = dir.filePath(QStringLiteral("lib/quorvelle"));
        QVERIFY(QDir().mkpath(exeFolder));
        const QString markerPath = exeFolder + QLatin1Char('/') + QLatin1String(ProgramFiles::InstallMarker);
        if (marker) {
            // Opening for writing creates the file. It stays empty, since its presence is all the
            // test needs, and it is closed at the end of the block.
            QFile file(markerPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (markerIsFolder)
            QVERIFY(QDir().mkpath(markerPath));
        const QString exe = exeFolder + QLatin1Char('/') + exeName;
        const QString home = dir.filePath(QStringLiteral("home"));
        const QProcessEnvironment env = environment(home, QString());

        QCOMPARE(ProgramFiles::IsInstalledCopy(exe), marker);
        // The configuration folder keeps the name "quorvelle" even when the executable is called
        // "Wall"; just the file names follow the executable, giving .config/quorvelle/Wall.ini.
        const QString expected = inConfigFolder ? home + QStringLiteral("/.config/quorvelle") : exeFolder;
        QCOMPARE(ProgramFilesFolder(exe, env), expected);
        // The extension can simply be appended because no executable name in this table has a dot.
        QCOMPARE(SettingsPath(exe, env), expected + QLatin1Char('/') + exeName + QStringLiteral(".ini"));
        QCOMPARE(WallpaperPath(exe, env), expected + QLatin1Char('/') + exeName + QStringLiteral(".bmp"));
        // The configuration folder must exist after it was chosen, and must not have been made
        // when the files stay beside the executable.
        QCOMPARE(QFileInfo(home + QStringLiteral("/.config/quorvelle")).isDir(), inConfigFolder);
        // Nothing was added beside the executable.
        QStringList files{};
        if (marker || markerIsFolder)
            files.append(QLatin1String(ProgramFiles::InstallMarker));
        QCOMPARE(QDir(exeFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), files);
    }

    void unwritableFolderSendsFilesToTheConfigFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString exe = QStringLiteral("/usr/lib/quorvelle/quorvelle");
        const QString home = dir.filePath(QStringLiteral("home/ann"));
        QStringList asked;
        // Stands in for the real probe and records each folder it is asked about, so the outcome
        // does not depend on the rights of the account that runs the tests.
        const ProgramFiles::WritableCheck refuse = [&asked](const QString& folder) {
            asked.append(folder);
            return false;
        };

        const QString folder = ProgramFilesFolder(exe, environment(home, QString()), refuse);
        // Exactly one question, about the executable's folder without a trailing slash. This is
        // compared before the second call below, which uses the same recorder.
        QCOMPARE(asked, QStringList{QStringLiteral("/usr/lib/quorvelle")});
        QCOMPARE(folder, home + QStringLiteral("/.config/quorvelle"));
        // Created with its missing parents, private to the user.
        QVERIFY(QFileInfo(folder).isDir());
        // With the common umask 022 a plain mkdir would leave 0755, so 0700 shows that the mode
        // was set on purpose, on the parents as well.
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(home + QStringLiteral("/.config")), 0700);
        QCOMPARE(modeOf(home), 0700);

        // A second start finds the folder there and keeps it as it is.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup));
        QCOMPARE(ProgramFilesFolder(exe, environment(home, QString()), refuse), folder);
        // The mode was widened to 0750 beforehand because it differs from 0700: a second start
        // that reset the rights would be caught here.
        QCOMPARE(modeOf(folder), 0750);
    }

    void uncreatableConfigFolderIsStillNamed()
    {
        // XDG_CONFIG_HOME under a plain file: the folder cannot exist; the later write reports the error.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("plain")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A plain file in the middle of the path makes creation fail for root as well, which
        // removing write permission would not do.
        const QProcessEnvironment env = environment(dir.path(), dir.filePath(QStringLiteral("plain/conf")));
        const QString folder =
            ProgramFilesFolder(QStringLiteral("/opt/q/quorvelle"), env, [](const QString&) { return false; });
        QCOMPARE(folder, dir.filePath(QStringLiteral("plain/conf/quorvelle")));
        QVERIFY(!QFileInfo::exists(folder));
    }

    void canCreateFilesIn()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(ProgramFiles::CanCreateFilesIn(dir.path()));
        // A missing folder, a null path and a regular file must each be answered with false, and
        // the probe must not create the missing folder: the listing at the end allows a single
        // entry.
        QVERIFY(!ProgramFiles::CanCreateFilesIn(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!ProgramFiles::CanCreateFilesIn(QString()));
        QFile file(dir.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!ProgramFiles::CanCreateFilesIn(file.fileName()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("file")});
    }

    void unprivilegedUserInAReadOnlyFolder()
    {
        // A real user without write rights on the executable's folder, as for a program installed by root.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString exeFolder = dir.filePath(QStringLiteral("lib"));
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(exeFolder));
        QVERIFY(QDir().mkpath(home));
        const QString exe = exeFolder + QStringLiteral("/quorvelle");
        const QProcessEnvironment env = environment(home, QString());
        const QString expected = home + QStringLiteral("/.config/quorvelle");
        // Read and enter for everyone, 0555. With WriteOwner added it becomes 0755.
        const auto rx = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::ExeOther;

        if (::geteuid() == 0) {
            // Root may write anywhere: the child becomes "nobody", who owns only the home folder.
            QVERIFY(QFile::setPermissions(dir.path(), rx | QFile::WriteOwner));
            // QTemporaryDir makes its folder with mode 0700, which would keep the child from
            // reaching anything inside. With 0755 on both levels it can pass through, while
            // writing stays with root.
            QVERIFY(QFile::setPermissions(exeFolder, rx | QFile::WriteOwner));
            QCOMPARE(::chown(QFile::encodeName(home).constData(), 65534, 65534), 0);
            // Starts as true so that a child which never answered cannot satisfy the check for
            // false.
            bool canCreate = true;
            QCOMPARE(folderAsNobody(exe, env, canCreate), expected);
            QVERIFY(!canCreate);
            QCOMPARE(modeOf(expected), 0700);
            struct stat info = {};
            QCOMPARE(::stat(QFile::encodeName(expected).constData(), &info), 0);
            // The owner shows that the folder was made by the child after it had dropped root, and
            // not by the parent.
            QCOMPARE(info.st_uid, uid_t(65534));
            // Root itself keeps the files beside the executable.
            QCOMPARE(ProgramFilesFolder(exe, env), exeFolder);
        } else {
            // The current account owns this folder, so its own write right has to go: 0555 instead
            // of 0755.
            QVERIFY(QFile::setPermissions(exeFolder, rx));
            QVERIFY(!ProgramFiles::CanCreateFilesIn(exeFolder));
            QCOMPARE(ProgramFilesFolder(exe, env), expected);
            QCOMPARE(SettingsPath(exe, env), expected + QStringLiteral("/quorvelle.ini"));
            QCOMPARE(WallpaperPath(exe, env), expected + QStringLiteral("/quorvelle.bmp"));
            QVERIFY(QFile::setPermissions(exeFolder, rx | QFile::WriteOwner));
        }
    }
};

QTEST_GUILESS_MAIN(tst_ProgramFiles)
#include "tst_ProgramFiles.moc"
