#include "RecordingCommandRunner.h"
#include "platform/WallpaperInstallers.h"
#include "platform/linux/CinnamonWallpaperInstaller.h"
#include "platform/linux/GSettings.h"
#include "platform/linux/GnomeWallpaperInstaller.h"
#include "platform/linux/KdeWallpaperInstaller.h"
#include "platform/linux/MateWallpaperInstaller.h"
#include "platform/linux/PcmanfmWallpaperInstaller.h"
#include "platform/linux/ProcessCommandRunner.h"
#include "platform/linux/SwayWallpaperInstaller.h"
#include "platform/linux/XfceWallpaperInstaller.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const QString GnomeSchema = QStringLiteral("org.gnome.desktop.background");

// What parseGVariantString gives for text that is not a string literal; never a value the tests expect.
const QString NotAString = QStringLiteral("<not a GVariant string>");

// Reads one GVariant text string literal ('...' or "..." with backslash escapes), as `gsettings get` prints it.
// Written from GLib's text format, apart from the code under test.
QString parseGVariantString(QString text)
{
    text = text.trimmed();
    if (text.size() < 2 || (text.front() != u'\'' && text.front() != u'"') || text.back() != text.front()) {
        return NotAString;
    }
    QString value = QStringLiteral("");
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        QChar c = text.at(i);
        if (c == text.front()) {
            return NotAString; // an unescaped quote would have ended the literal
        }
        if (c != u'\\') {
            value += c;
            continue;
        }
        if (++i >= text.size() - 1) {
            return NotAString;
        }
        c = text.at(i);
        switch (c.unicode()) {
        case u'n':
            value += u'\n';
            break;
        case u't':
            value += u'\t';
            break;
        case u'r':
            value += u'\r';
            break;
        case u'a':
            value += u'\a';
            break;
        case u'b':
            value += u'\b';
            break;
        case u'f':
            value += u'\f';
            break;
        case u'v':
            value += u'\v';
            break;
        case u'u': {
            bool ok = false;
            value += QChar(text.mid(i + 1, 4).toUShort(&ok, 16));
            i += 4;
            if (!ok) {
                return NotAString;
            }
            break;
        }
        default:
            value += c; // \\, \' and \"
        }
    }
    return value;
}

// The value gsettings receives for a `gsettings set SCHEMA KEY VALUE` command line.
QString setValue(const QStringList& commandLine)
{
    return commandLine.size() == 5 ? parseGVariantString(commandLine.at(4)) : NotAString;
}

void addAwkwardPaths()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/home/ana/.config/Quorvelle/Wallpaper.bmp";
    QTest::newRow("spaces") << "/home/ana/My Pictures/Wall paper.bmp";
    QTest::newRow("quotes") << "/tmp/it's \"mine\"/w.bmp";
    QTest::newRow("shell characters") << "/tmp/$HOME;rm -rf ~;`id`|&*?/w.bmp";
    QTest::newRow("line break") << "/tmp/two\nlines/w.bmp";
    QTest::newRow("backslash and tab") << "/tmp/back\\slash\t/w.bmp";
    QTest::newRow("accents") << "/home/zoé/Fonds d'écran/w.bmp";
    QTest::newRow("percent and hash") << "/tmp/100%#1?/w.bmp";
}

QProcessEnvironment keyfileEnvironment(const QTemporaryDir& config)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    return env;
}

} // namespace

class tst_WallpaperInstallers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chooser_data()
    {
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("swaySocket");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("expected");
        QTest::newRow("GNOME") << "GNOME"
                               << ""
                               << ""
                               << "wayland-0"
                               << ""
                               << "gnome";
        QTest::newRow("ubuntu:GNOME") << "ubuntu:GNOME"
                                      << ""
                                      << ""
                                      << ""
                                      << ":0"
                                      << "gnome";
        QTest::newRow("Unity") << "Unity"
                               << ""
                               << ""
                               << ""
                               << ":0"
                               << "gnome";
        QTest::newRow("Budgie:GNOME") << "Budgie:GNOME"
                                      << ""
                                      << ""
                                      << ""
                                      << ":0"
                                      << "gnome";
        QTest::newRow("Pantheon") << "Pantheon"
                                  << ""
                                  << ""
                                  << ""
                                  << ":0"
                                  << "gnome";
        QTest::newRow("GNOME-Flashback:GNOME") << "GNOME-Flashback:GNOME"
                                               << ""
                                               << ""
                                               << ""
                                               << ":0"
                                               << "gnome";
        QTest::newRow("X-Cinnamon") << "X-Cinnamon"
                                    << ""
                                    << ""
                                    << ""
                                    << ":0"
                                    << "cinnamon";
        QTest::newRow("cinnamon lower case") << "cinnamon"
                                             << ""
                                             << ""
                                             << ""
                                             << ":0"
                                             << "cinnamon";
        QTest::newRow("MATE") << "MATE"
                              << ""
                              << ""
                              << ""
                              << ":0"
                              << "mate";
        QTest::newRow("KDE") << "KDE"
                             << ""
                             << ""
                             << "wayland-0"
                             << ":0"
                             << "kde";
        QTest::newRow("kde mixed case") << "kDe"
                                        << ""
                                        << ""
                                        << ""
                                        << ":0"
                                        << "kde";
        QTest::newRow("XFCE") << "XFCE"
                              << ""
                              << ""
                              << ""
                              << ":0"
                              << "xfce";
        QTest::newRow("LXQt") << "LXQt"
                              << ""
                              << ""
                              << ""
                              << ":0"
                              << "lxqt";
        QTest::newRow("LXDE") << "LXDE"
                              << ""
                              << ""
                              << ""
                              << ":0"
                              << "lxde";
        QTest::newRow("sway by name") << "sway"
                                      << ""
                                      << ""
                                      << "wayland-1"
                                      << ""
                                      << "sway";
        QTest::newRow("empty list items") << "::MATE:"
                                          << ""
                                          << ""
                                          << ""
                                          << ":0"
                                          << "mate";
        QTest::newRow("first known name wins") << "Hyprland:KDE:GNOME"
                                               << ""
                                               << ""
                                               << ""
                                               << ":0"
                                               << "kde";
        QTest::newRow("desktop beats sway socket") << "KDE"
                                                   << ""
                                                   << "/run/sway.sock"
                                                   << "w"
                                                   << ""
                                                   << "kde";
        QTest::newRow("desktop beats session") << "GNOME"
                                               << "plasma"
                                               << ""
                                               << ""
                                               << ":0"
                                               << "gnome";
        QTest::newRow("session plasma") << ""
                                        << "plasma"
                                        << ""
                                        << ""
                                        << ":0"
                                        << "kde";
        QTest::newRow("session file path") << ""
                                           << "/usr/share/xsessions/xfce"
                                           << ""
                                           << ""
                                           << ":0"
                                           << "xfce";
        QTest::newRow("session after unknown desktop") << "Foo"
                                                       << "mate"
                                                       << ""
                                                       << ""
                                                       << ":0"
                                                       << "mate";
        QTest::newRow("sway socket") << ""
                                     << ""
                                     << "/run/user/1000/sway-ipc.sock"
                                     << "wayland-1"
                                     << ""
                                     << "sway";
        QTest::newRow("unknown Wayland") << "Hyprland"
                                         << ""
                                         << ""
                                         << "wayland-1"
                                         << ":1"
                                         << "none";
        QTest::newRow("bare X11") << ""
                                  << ""
                                  << ""
                                  << ""
                                  << ":0"
                                  << "x11-root";
        QTest::newRow("unknown desktop on X11") << "Openbox"
                                                << "openbox"
                                                << ""
                                                << ""
                                                << ":0"
                                                << "x11-root";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "none";
    }
    void chooser()
    {
        QFETCH(QString, currentDesktop);
        QFETCH(QString, session);
        QFETCH(QString, swaySocket);
        QFETCH(QString, wayland);
        QFETCH(QString, display);
        QFETCH(QString, expected);
        QProcessEnvironment env;
        const auto set = [&env](const char* name, const QString& value) {
            if (!value.isEmpty()) {
                env.insert(QString::fromLatin1(name), value);
            }
        };
        set("XDG_CURRENT_DESKTOP", currentDesktop);
        set("DESKTOP_SESSION", session);
        set("SWAYSOCK", swaySocket);
        set("WAYLAND_DISPLAY", wayland);
        set("DISPLAY", display);
        const std::unique_ptr<WallpaperInstaller> installer = CreateWallpaperInstaller(env);
        QVERIFY(installer);
        QCOMPARE(installer->Name(), expected);
    }

    void gnome_data() { addAwkwardPaths(); }
    void gnome()
    {
        QFETCH(QString, path);
        auto runner = std::make_shared<RecordingCommandRunner>();
        runner->setResponder([](const QString&, const QStringList& args) {
            return args.value(0) == u"list-keys"
                       ? RecordingCommandRunner::succeeded("color-shading-type\npicture-uri\npicture-uri-dark\n")
                       : RecordingCommandRunner::succeeded();
        });
        GnomeWallpaperInstaller(runner).Install(path);

        const QList<QStringList> lines = runner->commandLines();
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), (QStringList{"gsettings", "list-keys", GnomeSchema}));
        const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        const QStringList keys = {"picture-uri", "picture-uri", "picture-uri-dark", "picture-uri-dark"};
        const QStringList values = {"", uri, "", uri};
        for (int i = 0; i < 4; ++i) {
            const QStringList& line = lines.at(i + 1);
            QCOMPARE(line.mid(0, 4), (QStringList{"gsettings", "set", GnomeSchema, keys.at(i)}));
            QCOMPARE(setValue(line), values.at(i));
        }
        // The desktop opens exactly our file.
        QCOMPARE(QUrl(values.at(1)).toLocalFile(), path);
        for (const RecordingCommandRunner::Call& call : runner->calls()) {
            QVERIFY(call.timeoutMs > 0 && call.timeoutMs <= CommandRunner::DefaultTimeoutMs);
        }
    }

    void gnomeWithoutDarkKey()
    {
        auto runner = std::make_shared<RecordingCommandRunner>();
        runner->setResponder([](const QString&, const QStringList& args) {
            return RecordingCommandRunner::succeeded(args.value(0) == u"list-keys" ? "picture-uri\npicture-options\n"
                                                                                   : "");
        });
        GnomeWallpaperInstaller(runner).Install("/tmp/w.bmp");
        QCOMPARE(runner->calls().size(), 3);
        for (const QStringList& line : runner->commandLines()) {
            QVERIFY(!line.contains("picture-uri-dark"));
        }
        QCOMPARE(setValue(runner->commandLines().last()), "file:///tmp/w.bmp");
    }

    void gnomeUnreachable_data()
    {
        QTest::addColumn<bool>("programMissing");
        QTest::newRow("no gsettings") << true;
        QTest::newRow("no GNOME schema") << false;
    }
    void gnomeUnreachable()
    {
        QFETCH(bool, programMissing);
        auto runner = std::make_shared<RecordingCommandRunner>();
        runner->setResponder([programMissing](const QString&, const QStringList&) {
            return programMissing ? RecordingCommandRunner::missing() : RecordingCommandRunner::failed();
        });
        GnomeWallpaperInstaller(runner).Install("/tmp/w.bmp");
        QCOMPARE(runner->calls().size(), 1); // only the question whether the keys exist
    }

    void refusedEmptyValueStops()
    {
        auto runner = std::make_shared<RecordingCommandRunner>();
        runner->setResponder([](const QString&, const QStringList&) { return RecordingCommandRunner::failed(); });
        MateWallpaperInstaller(runner).Install("/tmp/w.bmp");
        QCOMPARE(runner->calls().size(), 1);
    }

    void mateAndCinnamon_data() { addAwkwardPaths(); }
    void mateAndCinnamon()
    {
        QFETCH(QString, path);
        auto runner = std::make_shared<RecordingCommandRunner>();
        MateWallpaperInstaller(runner).Install(path);
        CinnamonWallpaperInstaller(runner).Install(path);
        const QList<QStringList> lines = runner->commandLines();
        QCOMPARE(lines.size(), 4);
        const QString mate = "org.mate.background";
        const QString cinnamon = "org.cinnamon.desktop.background";
        QCOMPARE(lines.at(0).mid(0, 4), (QStringList{"gsettings", "set", mate, "picture-filename"}));
        QCOMPARE(setValue(lines.at(0)), "");
        QCOMPARE(lines.at(1).mid(0, 4), (QStringList{"gsettings", "set", mate, "picture-filename"}));
        QCOMPARE(setValue(lines.at(1)), path);
        QCOMPARE(lines.at(2).mid(0, 4), (QStringList{"gsettings", "set", cinnamon, "picture-uri"}));
        QCOMPARE(setValue(lines.at(2)), "");
        QCOMPARE(lines.at(3).mid(0, 4), (QStringList{"gsettings", "set", cinnamon, "picture-uri"}));
        QCOMPARE(QUrl(setValue(lines.at(3))).toLocalFile(), path);
    }

    void xfce_data() { addAwkwardPaths(); }
    void xfce()
    {
        QFETCH(QString, path);
        auto runner = std::make_shared<RecordingCommandRunner>();
        runner->setResponder([](const QString&, const QStringList& args) {
            return RecordingCommandRunner::succeeded(args.contains("-l")
                                                         ? "/backdrop/screen0/monitor0/workspace0/image-style\n"
                                                           "/backdrop/screen0/monitor0/workspace0/last-image\n"
                                                           "/backdrop/screen0/monitorHDMI-1/workspace1/last-image\n"
                                                           "/backdrop/single-workspace-mode\n"
                                                         : "");
        });
        XfceWallpaperInstaller(runner).Install(path);
        const QString first = "/backdrop/screen0/monitor0/workspace0/last-image";
        const QString second = "/backdrop/screen0/monitorHDMI-1/workspace1/last-image";
        const QList<QStringList> expected = {
            {"xfconf-query", "-c", "xfce4-desktop", "-l"},
            {"xfconf-query", "-c", "xfce4-desktop", "-p", first, "-s", ""},
            {"xfconf-query", "-c", "xfce4-desktop", "-p", first, "-s", path},
            {"xfconf-query", "-c", "xfce4-desktop", "-p", second, "-s", ""},
            {"xfconf-query", "-c", "xfce4-desktop", "-p", second, "-s", path},
        };
        QCOMPARE(runner->commandLines(), expected);
    }

    void xfceUnreachable()
    {
        auto runner = std::make_shared<RecordingCommandRunner>();
        runner->setResponder([](const QString&, const QStringList&) { return RecordingCommandRunner::missing(); });
        XfceWallpaperInstaller(runner).Install("/tmp/w.bmp");
        QCOMPARE(runner->calls().size(), 1);
    }

    void pcmanfm_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sameFile");
        QTest::newRow("plain") << "/home/ana/Wallpaper.bmp"
                               << "/home/ana/./Wallpaper.bmp";
        QTest::newRow("spaces") << "/home/ana/My Pictures/W p.bmp"
                                << "/home/ana/My Pictures/./W p.bmp";
        QTest::newRow("quotes and shell") << "/tmp/it's \"$x\";`id`/w.bmp"
                                          << "/tmp/it's \"$x\";`id`/./w.bmp";
        QTest::newRow("line break") << "/tmp/a\nb/w\n.bmp"
                                    << "/tmp/a\nb/./w\n.bmp";
        QTest::newRow("option-like name") << "/tmp/--help"
                                          << "/tmp/./--help";
    }
    void pcmanfm()
    {
        QFETCH(QString, path);
        QFETCH(QString, sameFile);
        auto runner = std::make_shared<RecordingCommandRunner>();
        const auto lxqt = PcmanfmWallpaperInstaller::lxqt(runner);
        const auto lxde = PcmanfmWallpaperInstaller::lxde(runner);
        QCOMPARE(lxqt->Name(), "lxqt");
        QCOMPARE(lxde->Name(), "lxde");
        lxqt->Install(path);
        lxde->Install(path);
        const QList<QStringList> expected = {
            {"pcmanfm-qt", "--set-wallpaper", sameFile},
            {"pcmanfm-qt", "--set-wallpaper", path},
            {"pcmanfm", "--set-wallpaper", sameFile},
            {"pcmanfm", "--set-wallpaper", path},
        };
        QCOMPARE(runner->commandLines(), expected);
    }

    void pcmanfmMissing()
    {
        auto runner = std::make_shared<RecordingCommandRunner>();
        runner->setResponder([](const QString&, const QStringList&) { return RecordingCommandRunner::missing(); });
        PcmanfmWallpaperInstaller::lxde(runner)->Install("/tmp/w.bmp");
        QCOMPARE(runner->calls().size(), 1);
    }

    void sway_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("plain") << "Wallpaper_1-2+x@y:z.bmp" << true;
        QTest::newRow("accented letters") << "Fond_d_écran.bmp" << true;
        QTest::newRow("space") << "Wall paper.bmp" << false;
        QTest::newRow("quotes") << "it's \"x\".bmp" << false;
        QTest::newRow("command separators") << "a;exit,b.bmp" << false;
        QTest::newRow("shell expansion") << "$(id)`id`~*?[a].bmp" << false;
        QTest::newRow("line break") << "two\nlines.bmp" << false;
        QTest::newRow("backslash") << "back\\slash.bmp" << false;
    }
    void sway()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QTemporaryDir pictures;
        QTemporaryDir runtime;
        QVERIFY(pictures.isValid() && runtime.isValid());
        const QString path = pictures.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A picture folder of plain characters, so that only the file name decides.
        QVERIFY(SwayWallpaperInstaller::IsPlainPath(pictures.path()));
        QVERIFY(SwayWallpaperInstaller::IsPlainPath(runtime.path()));

        auto runner = std::make_shared<RecordingCommandRunner>();
        SwayWallpaperInstaller(runner, runtime.path()).Install(path);
        const QString alias = runtime.filePath(SwayWallpaperInstaller::AliasName());
        const QString passed = plain ? path : alias;
        QCOMPARE(runner->commandLines(), (QList<QStringList>{{"swaymsg", "output", "*", "bg", passed, "fill"}}));
        QCOMPARE(QFileInfo(alias).isSymLink(), !plain);
        if (!plain) {
            QCOMPARE(QFileInfo(alias).symLinkTarget(), path);
            // Installing again moves the link, whatever it pointed to.
            const QString other = pictures.filePath("other " + name);
            SwayWallpaperInstaller(runner, runtime.path()).Install(other);
            QCOMPARE(QFileInfo(alias).symLinkTarget(), other);
            QCOMPARE(runner->commandLines().last().at(4), alias);
        }
    }

    void swayWithoutPlainAlias_data()
    {
        QTest::addColumn<QString>("aliasFolder");
        QTest::newRow("no runtime folder") << "";
        QTest::newRow("runtime folder with a space") << "/run/user/my folder";
    }
    void swayWithoutPlainAlias()
    {
        QFETCH(QString, aliasFolder);
        auto runner = std::make_shared<RecordingCommandRunner>();
        SwayWallpaperInstaller(runner, aliasFolder).Install("/tmp/a b.bmp");
        QVERIFY(runner->calls().isEmpty());
    }

    void kdeScript_data()
    {
        addAwkwardPaths();
        QTest::newRow("script end") << "/tmp/</script><script>alert(1)</script>.bmp";
        QTest::newRow("closing the literal") << "/tmp/\";desktops()[0].wallpaperPlugin=\"x\";//.bmp";
        QTest::newRow("line separators") << QString("/tmp/a") + QChar(0x2028) + "b" + QChar(0x2029) + ".bmp";
    }
    void kdeScript()
    {
        QFETCH(QString, path);
        const QString script = KdeWallpaperInstaller::Script(path);
        const QString reference = KdeWallpaperInstaller::Script("/plain.bmp");
        const QString prefix = "var url = ";
        QVERIFY(script.startsWith(prefix));
        const qsizetype end = script.indexOf(u'\n');
        QVERIFY(end > 0 && script.at(end - 1) == u';');
        const QString literal = script.mid(prefix.size(), end - 1 - prefix.size());
        // Only the literal differs from a harmless path's script.
        QCOMPARE(script.mid(end), reference.mid(reference.indexOf(u'\n')));

        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson("[" + literal.toUtf8() + "]", &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(parsed.array().size(), 1);
        const QString url = parsed.array().at(0).toString();
        QCOMPARE(QUrl(url).toLocalFile(), path);
        QVERIFY(url.startsWith("file:///"));

        // The image is cleared before the file is named again, for every desktop.
        const qsizetype cleared = script.indexOf("writeConfig(\"Image\", \"\")");
        const qsizetype named = script.indexOf("writeConfig(\"Image\", url)");
        QVERIFY(cleared > 0 && named > cleared);
        QVERIFY(script.contains("desktops()"));
        QVERIFY(script.contains("wallpaperPlugin = \"org.kde.image\""));
        QVERIFY(script.contains("currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"]"));
    }

    void jsStringLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("double quote") << "a\"b";
        QTest::newRow("backslash at the end") << "ab\\";
        QTest::newRow("line break") << "a\nb\r\n";
        QTest::newRow("control characters") << QString("a") + QChar(1) + QChar(0x1f) + "\t";
        QTest::newRow("script end") << "</script><!--";
        QTest::newRow("line separators") << QString(QChar(0x2028)) + QChar(0x2029);
        QTest::newRow("non-ASCII") << "zoé 漢字 🙂";
    }
    void jsStringLiteral()
    {
        QFETCH(QString, text);
        const QString literal = KdeWallpaperInstaller::JsStringLiteral(text);
        QVERIFY(literal.startsWith(u'"') && literal.endsWith(u'"'));
        for (const QChar c : literal) {
            QVERIFY2(c.unicode() >= 0x20 && c != QChar(0x2028) && c != QChar(0x2029), "raw line end or control");
        }
        QVERIFY(!literal.contains("</"));
        // No unescaped quote inside: the literal ends where it should.
        const QString inner = literal.mid(1, literal.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner.at(i) == u'\\') {
                ++i;
            } else {
                QVERIFY(inner.at(i) != u'"');
            }
        }
        const QJsonDocument parsed = QJsonDocument::fromJson("[" + literal.toUtf8() + "]");
        QCOMPARE(parsed.array().at(0).toString(), text);
    }

    void kdeWithoutBus()
    {
        // A connection that never connected: nothing is sent, nothing breaks.
        KdeWallpaperInstaller installer(QDBusConnection(QStringLiteral("quorvelle-test-no-bus")));
        installer.Install("/tmp/w.bmp");
        QCOMPARE(installer.Name(), "kde");
    }

    void processRunner()
    {
        QProcessEnvironment env;
        env.insert("QUORVELLE_PROBE", "a b;$c");
        env.insert("PATH", qEnvironmentVariable("PATH"));
        ProcessCommandRunner runner(env);

        const QStringList args = {"two words", "", "'\"$HOME;`id`", "line\nbreak", "-n", "zoé"};
        CommandRunner::Result result = runner.run("printf", QStringList{"%s\\0"} + args);
        QVERIFY(result.ok());
        QList<QByteArray> received = result.output.split('\0');
        QCOMPARE(received.takeLast(), QByteArray());
        QStringList texts;
        for (const QByteArray& part : received) {
            texts.append(QString::fromUtf8(part));
        }
        QCOMPARE(texts, args);

        result = runner.run("env", {});
        QVERIFY(result.ok());
        QVERIFY(result.output.split('\n').contains("QUORVELLE_PROBE=a b;$c"));
        QVERIFY(!result.output.contains("HOME="));

        result = runner.run("false", {});
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 1);
        QVERIFY(!result.ok());

        result = runner.run("quorvelle-no-such-program", {"x"});
        QVERIFY(!result.finished);
        QVERIFY(!result.ok());

        // A program that outlives its time is killed and counts as failed.
        result = runner.run("sleep", {"30"}, 200);
        QVERIFY(!result.finished);
    }

    void realGSettingsGnome_data() { addAwkwardPaths(); }
    void realGSettingsGnome()
    {
        QFETCH(QString, path);
        if (QStandardPaths::findExecutable("gsettings").isEmpty()) {
            QSKIP("gsettings is not installed");
        }
        QTemporaryDir config;
        QVERIFY(config.isValid());
        auto runner = std::make_shared<ProcessCommandRunner>(keyfileEnvironment(config));
        if (!GSettings(runner).keys(GnomeSchema).contains("picture-uri")) {
            QSKIP("the GNOME desktop schemas are not installed");
        }
        const bool hasDark = GSettings(runner).keys(GnomeSchema).contains("picture-uri-dark");
        GnomeWallpaperInstaller installer(runner);
        // Twice: the second install writes the value the key already holds.
        for (int round = 0; round < 2; ++round) {
            installer.Install(path);
            const CommandRunner::Result light = runner->run("gsettings", {"get", GnomeSchema, "picture-uri"});
            QVERIFY(light.ok());
            const QString uri = parseGVariantString(QString::fromUtf8(light.output));
            QCOMPARE(uri, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
            QCOMPARE(QUrl(uri).toLocalFile(), path);
            if (hasDark) {
                const CommandRunner::Result dark = runner->run("gsettings", {"get", GnomeSchema, "picture-uri-dark"});
                QVERIFY(dark.ok());
                QCOMPARE(parseGVariantString(QString::fromUtf8(dark.output)), uri);
            }
        }
        // Written where the test said, not in the user's settings.
        QVERIFY(QFile::exists(config.filePath("glib-2.0/settings/keyfile")));
    }

    void realGSettingsLiteral_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << "";
        QTest::newRow("single quotes") << "it's 'quoted'";
        QTest::newRow("double quotes") << "say \"hi\"";
        QTest::newRow("both quotes") << "'\"'\"";
        QTest::newRow("backslashes") << "\\a\\\\b\\";
        QTest::newRow("line break and tab") << "one\ntwo\tthree\r";
        QTest::newRow("control characters") << QString("a") + QChar(1) + QChar(0x1b) + QChar(0x7f) + "b";
        QTest::newRow("GVariant syntax") << "@s 'x' <1> [2] {3} %s";
        QTest::newRow("non-ASCII") << "zoé 漢字 🙂";
    }
    void realGSettingsLiteral()
    {
        QFETCH(QString, value);
        if (QStandardPaths::findExecutable("gsettings").isEmpty()) {
            QSKIP("gsettings is not installed");
        }
        QTemporaryDir config;
        QVERIFY(config.isValid());
        auto runner = std::make_shared<ProcessCommandRunner>(keyfileEnvironment(config));
        const GSettings settings(runner);
        if (!settings.keys(GnomeSchema).contains("picture-options")) {
            QSKIP("the GNOME desktop schemas are not installed");
        }
        // Any string key will do: picture-uri takes any text.
        QVERIFY(settings.setString(GnomeSchema, "picture-uri", value));
        const CommandRunner::Result read = runner->run("gsettings", {"get", GnomeSchema, "picture-uri"});
        QVERIFY(read.ok());
        QCOMPARE(parseGVariantString(QString::fromUtf8(read.output)), value);
    }

    void realGSettingsOtherDesktops_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::newRow("MATE") << "mate";
        QTest::newRow("Cinnamon") << "cinnamon";
    }
    void realGSettingsOtherDesktops()
    {
        QFETCH(QString, desktop);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        auto runner = std::make_shared<ProcessCommandRunner>(keyfileEnvironment(config));
        const bool mate = desktop == u"mate";
        const QString schema = mate ? "org.mate.background" : "org.cinnamon.desktop.background";
        const QString key = mate ? "picture-filename" : "picture-uri";
        if (!GSettings(runner).keys(schema).contains(key)) {
            QSKIP("this desktop's schemas are not installed");
        }
        const QString path = "/home/zoé/it's \"a\" pic\n.bmp";
        if (mate) {
            MateWallpaperInstaller(runner).Install(path);
        } else {
            CinnamonWallpaperInstaller(runner).Install(path);
        }
        const CommandRunner::Result read = runner->run("gsettings", {"get", schema, key});
        QVERIFY(read.ok());
        const QString stored = parseGVariantString(QString::fromUtf8(read.output));
        QCOMPARE(mate ? stored : QUrl(stored).toLocalFile(), path);
    }
};

QTEST_GUILESS_MAIN(tst_WallpaperInstallers)
#include "tst_WallpaperInstallers.moc"
