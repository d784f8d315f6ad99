/*
 * Installs the built program in several ways below one temporary directory and inspects what lands
 * on disk. One test runs cmake's install step into a private prefix; another has CPack build a
 * Debian package, unpacks it, then installs and removes it with dpkg in a scratch root. Each
 * resulting tree goes through the same checkTree, and two of them also through a start without a
 * display. The slots run in order and hand results on through members: the install prefix for the
 * start test, the package path for lintian. External tools do much of the judging, each started
 * through run(), which returns exit code and output for the failure message.
 */
#include "ProcessWaits.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <unistd.h>

// Installing the program with cmake --install and as a Debian package built by CPack.

namespace {

// Set by the build. The desktop entry, the metainfo file and the icons are all named after it, and
// the desktop entry's Icon key must equal it.
const QString AppId = QStringLiteral(QUORVELLE_APP_ID);
// Pixel sizes of the PNG icons. expectedFiles() and checkTree() both loop over this list, so a
// size added here must be installed as well, and is then checked for its presence and its pixels.
const int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct Run
{
    // True only if the program started and ended within the time limit. The exit code says nothing
    // about a program that hung, so the two are kept apart.
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts a program, waits for it and collects both output streams as UTF-8 text. An empty env
// means the child inherits this process's environment, not that it gets none. The default limit of
// 300000 ms is five minutes, long enough for packaging.
Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {}, int timeoutMs = 300000)
{
    QProcess process;
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, args);
    Run result;
    // The short circuit matters: a program that could not be started is not waited for, and
    // finished stays false.
    result.finished = process.waitForStarted() && finishWithin(process, timeoutMs);
    // A crash has no meaningful exit code, so it is reported as -1, which passes no comparison
    // with 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString describe(const Run& r)
{
    // The two texts go into one arg() call, which fills %2 and %3 in a single pass. With chained
    // calls, a "%3" occurring in the program's output would be taken for a placeholder.
    return QStringLiteral("exit %1\n%2\n%3").arg(r.exitCode).arg(r.out, r.err);
}

// The files an installation puts under its prefix, relative to it.
QStringList expectedFiles()
{
    // Ten fixed files plus one PNG for each of the eight icon sizes, 18 in all. cmakeInstall
    // compares the installed tree with this list exactly, so any file added to the installation
    // has to be added here too.
    QStringList files{QStringLiteral("lib/quorvelle/quorvelle"),
                      QStringLiteral("lib/quorvelle/installed"),
                      QStringLiteral("bin/quorvelle"),
                      QStringLiteral("share/man/man1/quorvelle.1.gz"),
                      QStringLiteral("share/doc/quorvelle/copyright"),
                      QStringLiteral("share/doc/quorvelle/changelog.gz"),
                      QStringLiteral("share/doc/quorvelle/screenshots/main-window.png"),
                      QStringLiteral("share/applications/%1.desktop").arg(AppId),
                      QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId),
                      QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(AppId)};
    // The first arg() replaces both %1 and the second replaces %2: size 16 gives
    // share/icons/hicolor/16x16/apps/, followed by the application id and .png.
    for (int size : IconSizes)
        files.append(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId));
    return files;
}

// A gzip file's text; empty when it cannot be read.
QString gunzip(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    // A failure comes back as an empty string; checkTree then fails on the expected first words of
    // the changelog and needs no separate error path.
    if (!process.waitForFinished() || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString linkText(const QString& path)
{
    // Reads the link's text as stored. QFileInfo would give the target as an absolute path, and
    // the relative form is exactly what checkTree has to see. readlink() writes no terminating
    // zero, so the returned length bounds the text.
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, int(n)));
}

// An environment without any display, with its own home: the program must refuse to start, and say why.
QProcessEnvironment noDisplayEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes as well, because a value such as "offscreen" would let a Qt program
    // start with no display at all. XDG_RUNTIME_DIR is where a Wayland socket is looked up.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    // Set explicitly, since a value inherited from the user running the tests would lead outside
    // the scratch home.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    return env;
}

// The keys of a group ([Desktop Entry] unless told), values as written.
QMap<QString, QString> desktopEntry(const QString& path, const QString& group = QStringLiteral("Desktop Entry"))
{
    // An unreadable file or an absent group gives an empty map, and a missing key an empty value,
    // so callers simply compare values and fail there.
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Every line starting with a bracket ends the current group, and only an exact header
        // opens the wanted one. This keeps the Name and Exec of an action apart from those of the
        // main entry.
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
        else if (inGroup && !line.startsWith(QLatin1Char('#')) && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0).trimmed(), line.section(QLatin1Char('='), 1).trimmed());
    }
    return keys;
}

} // namespace

class tst_Install : public QObject
{
    Q_OBJECT

private:
    // Holds everything the tests write: prefix, package, extracted tree, scratch root and homes.
    // It is deleted together with the test object.
    QTemporaryDir m_dir;
    // Filled by cmakeInstall and read by installedProgramWithoutDisplay. It is empty when that
    // slot is run alone, which makes it skip.
    QString m_prefix;
    // Filled by debianPackage once the extracted tree has passed its checks; while it is empty,
    // lintian skips.
    QString m_deb;

    // Checks an installed tree under root: files, link, desktop entry, metadata, icons.
    void checkTree(const QString& root)
    {
        // The root is the directory that holds bin, lib and share: the prefix itself, or the usr
        // directory of a package. A failing check here returns from this helper only, so a caller
        // has to test QTest::currentTestFailed() before going on.
        for (const QString& file : expectedFiles())
            QVERIFY2(QFileInfo::exists(root + QLatin1Char('/') + file), qPrintable(file));

        const QString exe = root + QStringLiteral("/lib/quorvelle/quorvelle");
        QVERIFY(QFileInfo(exe).isExecutable());
        const QString link = root + QStringLiteral("/bin/quorvelle");
        QVERIFY(QFileInfo(link).isSymLink());
        // The link must be relative. An absolute one would point outside the tree as soon as it is
        // unpacked or installed under another root, as debianPackage does.
        QCOMPARE(linkText(link), QStringLiteral("../lib/quorvelle/quorvelle"));
        QCOMPARE(QFileInfo(link).canonicalFilePath(), QFileInfo(exe).canonicalFilePath());

        for (int size : IconSizes) {
            const QImage icon(root + QStringLiteral("/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId));
            // An icon that cannot be loaded is a null image of size 0x0, so this comparison also
            // catches a missing or broken PNG.
            QCOMPARE(icon.size(), QSize(size, size));
            QVERIFY(icon.hasAlphaChannel());
            // The corner must be fully transparent and the centre fully opaque; for size 16 these
            // are pixels (0, 0) and (8, 8). An icon drawn on a solid background, or an empty one,
            // fails.
            QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
        }

        QFile svg(root + QStringLiteral("/share/icons/hicolor/scalable/apps/%1.svg").arg(AppId));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&svg);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QStringLiteral("svg"));
        QCOMPARE(xml.attributes().value(QStringLiteral("viewBox")), QStringLiteral("0 0 256 256"));
        // The checks above need only the root element. Reading on to the end makes the parser go
        // over the whole document, so a fault further down shows up in hasError(); atEnd() is also
        // true after an error, so the loop ends.
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

        const QString desktop = root + QStringLiteral("/share/applications/%1.desktop").arg(AppId);
        const Run validate = run(QStringLiteral("desktop-file-validate"), {desktop});
        QVERIFY2(validate.finished && validate.exitCode == 0, qPrintable(describe(validate)));
        QVERIFY2(!validate.out.contains(QStringLiteral("error")), qPrintable(validate.out));
        const QMap<QString, QString> entry = desktopEntry(desktop);
        QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Quorvelle"));
        QCOMPARE(entry.value(QStringLiteral("Icon")), AppId);
        QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("quorvelle"));
        QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(entry.value(QStringLiteral("Categories")), QStringLiteral("Settings;DesktopSettings;Utility;"));
        QCOMPARE(entry.value(QStringLiteral("StartupNotify")), QStringLiteral("false"));
        QVERIFY(!entry.value(QStringLiteral("Keywords")).isEmpty());
        // French, with and without the locale.
        QVERIFY(entry.value(QStringLiteral("Comment")).contains(QStringLiteral("fond d'écran")));
        QCOMPARE(entry.value(QStringLiteral("Comment[fr]")), entry.value(QStringLiteral("Comment")));
        // The launcher's actions run the command-line commands.
        QCOMPARE(entry.value(QStringLiteral("Actions")), QStringLiteral("next;slideshow;"));
        const QMap<QString, QString> next = desktopEntry(desktop, QStringLiteral("Desktop Action next"));
        QCOMPARE(next.value(QStringLiteral("Name")), QStringLiteral("Image suivante"));
        QCOMPARE(next.value(QStringLiteral("Exec")), QStringLiteral("quorvelle --next"));
        const QMap<QString, QString> slideshow = desktopEntry(desktop, QStringLiteral("Desktop Action slideshow"));
        QCOMPARE(slideshow.value(QStringLiteral("Name")), QStringLiteral("Diaporama"));
        QCOMPARE(slideshow.value(QStringLiteral("Exec")), QStringLiteral("quorvelle --slideshow"));

        const QString metainfo = root + QStringLiteral("/share/metainfo/%1.metainfo.xml").arg(AppId);
        // The --no-net option keeps the result independent of a network connection, and --no-color
        // keeps escape codes out of the failure message.
        const Run check =
            run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--pedantic"),
                                                 QStringLiteral("--no-net"), QStringLiteral("--no-color"), metainfo});
        QVERIFY2(check.finished && check.exitCode == 0, qPrintable(describe(check)));
        QFile metaFile(metainfo);
        QVERIFY(metaFile.open(QIODevice::ReadOnly));
        const QString meta = QString::fromUtf8(metaFile.readAll());
        QVERIFY(meta.contains(QStringLiteral("<id>%1</id>").arg(AppId)));
        QVERIFY(meta.contains(QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(AppId)));
        // The newest release is the version being built, dated as the changelog's entry.
        const QRegularExpressionMatch release =
            QRegularExpression(QStringLiteral("<release version=\"([^\"]+)\" date=\"(\\d{4}-\\d\\d-\\d\\d)\">"))
                .match(meta);
        // match() stops at the first hit in the text, so the newest release has to be listed
        // first, with its version attribute directly before its date.
        QVERIFY2(release.hasMatch(), qPrintable(meta));
        QCOMPARE(release.captured(1), QStringLiteral(QUORVELLE_VERSION));
        const QString changelog = gunzip(root + QStringLiteral("/share/doc/quorvelle/changelog.gz"));
        QVERIFY2(changelog.startsWith(QStringLiteral("quorvelle (%1) ").arg(QStringLiteral(QUORVELLE_VERSION))),
                 qPrintable(changelog));
        const QDate date = QDate::fromString(release.captured(2), Qt::ISODate);
        // The C locale gives English month abbreviations whatever the machine's language. The
        // pattern writes the day without a leading zero, and the changelog entry has to use the
        // same form.
        QVERIFY(changelog.contains(QLocale::c().toString(date, QStringLiteral(", d MMM yyyy "))));

        // The manual page renders without a warning and documents the options, the files and the environment.
        const QString manPage = root + QStringLiteral("/share/man/man1/quorvelle.1.gz");
        QProcessEnvironment manEnv = QProcessEnvironment::systemEnvironment();
        // A fixed width keeps line breaks the same on every terminal. The empty
        // MAN_KEEP_FORMATTING cancels an inherited value, which would leave formatting codes in
        // the output and break the plain text searches below.
        manEnv.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        manEnv.insert(QStringLiteral("MAN_KEEP_FORMATTING"), QString());
        const Run man = run(QStringLiteral("man"),
                            {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                             QStringLiteral("-P"), QStringLiteral("cat"), QStringLiteral("-l"), manPage},
                            manEnv);
        // Warnings about the page go to the error stream and need not change the exit code, so
        // that stream must be empty too.
        QVERIFY2(man.finished && man.exitCode == 0 && man.err.isEmpty(), qPrintable(describe(man)));
        for (const char* text :
             {"NAME", "SYNOPSIS", "OPTIONS", "FILES", "ENVIRONMENT", "--help", "--version", "--next", "--start",
              "--stop", "--slideshow", "--show", "XDG_CONFIG_HOME", "quorvelle.ini", "quorvelle.bmp"})
            QVERIFY2(man.out.contains(QString::fromLatin1(text)), text);
        QVERIFY2(man.out.contains(QStringLiteral("Quorvelle %1").arg(QStringLiteral(QUORVELLE_VERSION))),
                 qPrintable(man.out));

        QFile copyright(root + QStringLiteral("/share/doc/quorvelle/copyright"));
        QVERIFY(copyright.open(QIODevice::ReadOnly));
        QVERIFY(copyright.readLine().startsWith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
    }

    // The installed program, started through its bin/ link on a system without a display.
    void checkRefusesWithoutDisplay(const QString& root)
    {
        // The home is named after the last part of root: "home-prefix" for the cmake installation,
        // "home-usr" for the dpkg one. Each start thus gets a fresh, empty directory, which the
        // last check relies on.
        const QString home = m_dir.filePath(QStringLiteral("home-%1").arg(QFileInfo(root).fileName()));
        QVERIFY(QDir().mkpath(home));
        // One minute instead of the default five: a program that wrongly keeps running is reported
        // as not finished. The start goes through the link, so the link is tested as well.
        const Run r = run(root + QStringLiteral("/bin/quorvelle"), {}, noDisplayEnvironment(home), 60000);
        QVERIFY2(r.finished, "the program did not end by itself");
        QVERIFY2(r.exitCode != 0, qPrintable(describe(r)));
        QVERIFY2(r.err.contains(QStringLiteral("quorvelle: ")) && r.err.contains(QStringLiteral("DISPLAY")),
                 qPrintable(r.err));
        // It stopped before touching anything of the user's.
        QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

private slots:
    // When this fails, Qt Test runs none of the other slots, so a missing tool is named once here
    // instead of surfacing as odd failures later.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char* tool : {"desktop-file-validate", "appstreamcli", "dpkg-deb", "readelf", "man", "lintian"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    }

    void cmakeInstall()
    {
        // A prefix of the user's own, as ~/.local: nothing needs root.
        m_prefix = m_dir.filePath(QStringLiteral("prefix"));
        const Run install = run(
            QStringLiteral(QUORVELLE_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(QUORVELLE_BUILD_DIR), QStringLiteral("--prefix"), m_prefix});
        QVERIFY2(install.finished && install.exitCode == 0, qPrintable(describe(install)));
        checkTree(m_prefix);
        // The checks in checkTree return only from that function; without this test the slot would
        // go on with a tree already known to be wrong.
        if (QTest::currentTestFailed())
            return;
        // Nothing else than the program's own files.
        QStringList installed;
        // Hidden and System bring in dot files, dangling links and special files, so a stray one
        // cannot go unnoticed. Directories themselves are not listed.
        QDirIterator it(m_prefix, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            installed.append(QDir(m_prefix).relativeFilePath(it.next()));
        // The iterator promises no order, so both lists are sorted before they are compared.
        // Unlike checkTree, which finds missing files, this also finds surplus ones.
        installed.sort();
        QStringList expected = expectedFiles();
        expected.sort();
        QCOMPARE(installed, expected);
    }

    void installedProgramWithoutDisplay()
    {
        if (m_prefix.isEmpty())
            QSKIP("needs the installation of cmakeInstall");
        checkRefusesWithoutDisplay(m_prefix);
    }

    void debianPackage()
    {
        const QString out = m_dir.filePath(QStringLiteral("deb"));
        const Run pack = run(QStringLiteral(QUORVELLE_CPACK_COMMAND),
                             {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                              QStringLiteral(QUORVELLE_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out});
        QVERIFY2(pack.finished && pack.exitCode == 0, qPrintable(describe(pack)));
        const QStringList debs = QDir(out).entryList({QStringLiteral("quorvelle_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = out + QLatin1Char('/') + debs.first();
        // Three numeric version parts, then the architecture: quorvelle_1.2.3_amd64.deb matches,
        // while quorvelle_1.2.3-1_amd64.deb, with a package revision, does not.
        QVERIFY2(QRegularExpression(QStringLiteral("^quorvelle_\\d+\\.\\d+\\.\\d+_[a-z0-9]+\\.deb$"))
                     .match(debs.first())
                     .hasMatch(),
                 qPrintable(debs.first()));

        // Reads one control field of the package. A field that is absent gives an empty string and
        // fails the comparison that uses it.
        const auto field = [&deb](const char* name) {
            return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QString::fromLatin1(name)})
                .out.trimmed();
        };
        QCOMPARE(field("Package"), QStringLiteral("quorvelle"));
        QCOMPARE(field("Section"), QStringLiteral("x11"));
        QVERIFY(field("Maintainer").contains(QLatin1Char('@')));
        QVERIFY(field("Description").contains(QStringLiteral("fond d'écran")));
        QVERIFY(field("Description").contains(QStringLiteral("wallpaper")));

        // The listing holds the installed tree under /usr, the link as a link.
        const Run list = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
        QVERIFY2(list.exitCode == 0, qPrintable(describe(list)));
        for (const QString& file : expectedFiles())
            QVERIFY2(list.out.contains(QStringLiteral(" ./usr/") + file), qPrintable(file));
        QVERIFY(list.out.contains(QStringLiteral("./usr/bin/quorvelle -> ../lib/quorvelle/quorvelle")));

        // Every library the program links names its package in Depends; Qt 6 always does.
        const QString depends = field("Depends");
        // Matches whole package names only. "libc6" is found in "libc6 (>= 2.36), libgcc-s1" but
        // not in "libc6-dev", because a space, a comma or the end must follow. The escaping is
        // needed for libstdc++6, whose plus signs are operators in a pattern.
        const auto dependsOn = [&depends](const QString& package) {
            return QRegularExpression(QStringLiteral("(^|, )%1( |,|$)").arg(QRegularExpression::escape(package)))
                .match(depends)
                .hasMatch();
        };
        const QString extracted = m_dir.filePath(QStringLiteral("extracted"));
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, extracted}).exitCode, 0);
        // The dynamic section lists each directly needed library as a name in square brackets,
        // which is what the loop below searches for.
        const Run elf = run(QStringLiteral("readelf"),
                            {QStringLiteral("-d"), extracted + QStringLiteral("/usr/lib/quorvelle/quorvelle")});
        QVERIFY2(elf.exitCode == 0, qPrintable(describe(elf)));
        // Library name as the executable records it, then the package that must appear in Depends.
        // A library the program does not link is passed over; a newly linked one is checked only
        // once it has a row here.
        const QList<QPair<QString, QString>> packages = {{"libQt6Core.so.6", "libqt6core6"},
                                                         {"libQt6Gui.so.6", "libqt6gui6"},
                                                         {"libQt6Widgets.so.6", "libqt6widgets6"},
                                                         {"libQt6DBus.so.6", "libqt6dbus6"},
                                                         {"libQt6Network.so.6", "libqt6network6"},
                                                         {"libjpeg.so.62", "libjpeg62-turbo"},
                                                         {"libxcb.so.1", "libxcb1"},
                                                         {"libwayland-client.so.0", "libwayland-client0"},
                                                         {"libstdc++.so.6", "libstdc++6"},
                                                         {"libc.so.6", "libc6"}};
        for (const auto& [library, package] : packages) {
            if (elf.out.contains(QStringLiteral("[%1]").arg(library)))
                QVERIFY2(dependsOn(package), qPrintable(package + QStringLiteral(" in ") + depends));
        }
        // Qt's platform plugins and its translations are loaded at run time, so no library names them.
        for (const char* qt :
             {"libqt6core6", "libqt6gui6", "libqt6widgets6", "qt6-qpa-plugins", "qt6-translations-l10n"})
            QVERIFY2(dependsOn(QString::fromLatin1(qt)), qPrintable(depends));
        // Only a warning, because the loop above silently skips a library that is not linked.
        if (!elf.out.contains(QStringLiteral("[libjpeg.so.62]")))
            qWarning("the executable does not call libjpeg yet, so the package does not depend on it");

        checkTree(extracted + QStringLiteral("/usr"));
        if (QTest::currentTestFailed())
            return;
        m_deb = deb;

        // Installed for real by dpkg, in a scratch root with its own database: the machine's is not touched.
        const QString root = m_dir.filePath(QStringLiteral("root"));
        const QString admin = m_dir.filePath(QStringLiteral("admin"));
        QVERIFY(QDir().mkpath(root));
        QVERIFY(QDir().mkpath(admin + QStringLiteral("/info")));
        QVERIFY(QDir().mkpath(admin + QStringLiteral("/updates")));
        // The empty status file is a package database with nothing installed. dpkg expects it, and
        // the directories made above, to exist.
        QFile status(admin + QStringLiteral("/status"));
        QVERIFY(status.open(QIODevice::WriteOnly));
        status.close();
        // These options serve both the installation and the removal, which must work on the same
        // root and database. The log is redirected too, so nothing is written to the system's own.
        QStringList dpkg{QStringLiteral("--instdir=") + root, QStringLiteral("--admindir=") + admin,
                         QStringLiteral("--log=") + m_dir.filePath(QStringLiteral("dpkg.log")),
                         // The scratch database knows none of the libraries.
                         QStringLiteral("--force-depends")};
        // dpkg normally refuses to install or remove packages for an ordinary user. Everything it
        // writes here lies in the test's own directory, so root rights are not needed.
        if (::geteuid() != 0)
            dpkg.append(QStringLiteral("--force-not-root"));
        const Run install = run(QStringLiteral("dpkg"), dpkg + QStringList{QStringLiteral("-i"), deb});
        QVERIFY2(install.exitCode == 0, qPrintable(describe(install)));
        const Run state =
            run(QStringLiteral("dpkg-query"), {QStringLiteral("--admindir=") + admin, QStringLiteral("-W"),
                                               QStringLiteral("-f=${Status}"), QStringLiteral("quorvelle")});
        QCOMPARE(state.out, QStringLiteral("install ok installed"));
        checkTree(root + QStringLiteral("/usr"));
        if (QTest::currentTestFailed())
            return;
        checkRefusesWithoutDisplay(root + QStringLiteral("/usr"));
        if (QTest::currentTestFailed())
            return;

        const Run remove =
            run(QStringLiteral("dpkg"), dpkg + QStringList{QStringLiteral("-r"), QStringLiteral("quorvelle")});
        QVERIFY2(remove.exitCode == 0, qPrintable(describe(remove)));
        // exists() follows links and is false for a dangling one. If removal left bin/quorvelle
        // behind while its target was gone, only the isSymLink() test would notice.
        for (const QString& file : expectedFiles())
            QVERIFY2(!QFileInfo(root + QStringLiteral("/usr/") + file).exists() &&
                         !QFileInfo(root + QStringLiteral("/usr/") + file).isSymLink(),
                     qPrintable(file));
    }

    // Debian's package checker on the package of debianPackage: no error, no warning, and none of the hardening
    // tags (lintian only shows some of them as information). Other information and notes are allowed.
    void lintian()
    {
        // "Rel" is found in Release, RelWithDebInfo and MinSizeRel, but not in Debug.
        if (!QStringLiteral(QUORVELLE_BUILD_TYPE).contains(QStringLiteral("Rel")))
            QSKIP("lintian checks the package of an optimised build: this one is built for the sanitizers");
        if (m_deb.isEmpty())
            QSKIP("needs the package of debianPackage");
        // A display limit of 0 means no limit: repeated tags are all printed, so a hardening tag
        // cannot be dropped from the text searched below.
        const Run lint =
            run(QStringLiteral("lintian"),
                {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), QStringLiteral("--display-info"),
                 QStringLiteral("--tag-display-limit"), QStringLiteral("0"), m_deb});
        QVERIFY2(lint.finished, "lintian did not end");
        // The lines are searched in addition to the exit code, because a hardening tag shown as
        // mere information does not make lintian fail.
        QStringList complaints;
        for (const QString& line : (lint.out + lint.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(QStringLiteral("E: ")) || line.startsWith(QStringLiteral("W: ")) ||
                line.contains(QStringLiteral(" hardening-")))
                complaints.append(line);
        QVERIFY2(lint.exitCode == 0 && complaints.isEmpty(), qPrintable(describe(lint)));
    }
};

// The guiless main creates only a core application, so this test itself runs without a display;
// loading the icons as QImage needs none.
QTEST_GUILESS_MAIN(tst_Install)
#include "tst_Install.moc"
