/*
 * Checks how a wallpaper is handed to each desktop by looking at the command lines, or for KDE the
 * script, that an installer produces. An installer is given a RecordingCommandRunner whose
 * responder plays the desktop's settings tool; Install runs its commands through it, and the test
 * compares the recorded calls in order. Awkward file names run through many of the tests to show
 * that quoting holds. Further tests run the real gsettings tool on a throwaway configuration
 * folder and skip themselves where the tool or its schemas are missing.
 */
#include "RecordingCommandRunner.h"
#include "TestFiles.h"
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

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>

namespace {

const QString GnomeSchema = QStringLiteral("org.gnome.desktop.background");

// What parseGVariantString gives for text that is not a string literal; never a value the tests expect.
const QString NotAString = QStringLiteral("<not a GVariant string>");

// Reads one GVariant text string literal ('...' or "..." with backslash escapes), as `gsettings get` prints it.
// Written from GLib's text format, apart from the code under test.
QString parseGVariantString(QString text)
{
    // The tool ends its output with a line end, which is not part of the literal.
    text = text.trimmed();
    // The size is checked first: it keeps front and back off an empty text and refuses a lone
    // quote, which would otherwise count as both the opening and the closing one.
    if (text.size() < 2 || (text.front() != u'\'' && text.front() != u'"') || text.back() != text.front()) {
        return NotAString;
    }
    QString value = QStringLiteral("");
    // Walks the characters between the two quotes. An escape moves the index on inside the loop,
    // so its characters are not read a second time.
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        QChar c = text.at(i);
        if (c == text.front()) {
            return NotAString; // an unescaped quote would have ended the literal
        }
        if (c != u'\\') {
            value += c;
            continue;
        }
        // A backslash right before the last quote escapes that quote and leaves the literal open.
        // In 'x\' the backslash is at index 2, the index moves to 3, and 3 is the closing quote's
        // place, so the text is refused.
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
    // The five parts are the program, "set", the schema, the key and the value, so the value is at
    // index 4. A line of another length gives NotAString, which makes the comparison in the test
    // fail instead of reading past the list.
    return commandLine.size() == 5 ? parseGVariantString(commandLine.at(4)) : NotAString;
}

// Shared by several tests as their data function. It adds the "path" column itself, so a caller
// such as xfce_data or kdeScript_data must call it before adding rows of its own. The rows aim at
// different layers: a shell, the quoting of a settings value, the encoding of a URL and tools that
// print one setting per line.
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

// Answers `gsettings list-recursively SCHEMA` with these keys and values (GVariant text, as gsettings prints
// them) and accepts every other command.
RecordingCommandRunner::Responder gsettingsAnswering(const QString& schema, const QList<QPair<QString, QString>>& keys)
{
    QByteArray listing;
    for (const auto& [key, value] : keys) {
        listing += (schema + u' ' + key + u' ' + value + u'\n').toUtf8();
    }
    // The schema and the listing are captured by value because the responder is called long after
    // this function has returned. Only the exact question gets the listing; a "set" command gets a
    // plain success with no output.
    return [schema, listing](const QString&, const QStringList& args) {
        return args == QStringList{"list-recursively", schema} ? RecordingCommandRunner::succeeded(listing)
                                                               : RecordingCommandRunner::succeeded();
    };
}

// A string as `gsettings` prints it: in single quotes, or in double quotes when it holds a single quote; the
// quote in use and backslashes escaped, control characters as \n and the like or \uXXXX.
QString printedString(const QString& value)
{
    // The double quote is chosen only when a single quote occurs in the text: it's becomes "it's".
    // With both kinds inside, the single quote stays bare and the double ones are escaped, so it's
    // "mine" is printed as "it's \"mine\"".
    const QChar quote = value.contains(u'\'') ? u'"' : u'\'';
    QString text = quote;
    for (const QChar c : value) {
        if (c == quote || c == u'\\') {
            text += u'\\';
            text += c;
        } else if (c == u'\n') {
            text += QStringLiteral("\\n");
        } else if (c == u'\t') {
            text += QStringLiteral("\\t");
        } else if (c.unicode() < 0x20) {
            text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            text += c;
        }
    }
    return text + quote;
}

// Answers `xfconf-query -c xfce4-desktop -l -v` with this listing and accepts every other command.
RecordingCommandRunner::Responder xfconfAnswering(const QString& listing)
{
    // The "-l" tells the question from the writes, which carry "-s" instead and are answered with
    // an empty success.
    return [listing](const QString&, const QStringList& args) {
        return RecordingCommandRunner::succeeded(args.contains("-l") ? listing.toUtf8() : QByteArray());
    };
}

// The GSettings desktops: where each keeps its picture, and how it is named there.
struct GSettingsDesktop
{
    QString schema;
    // In the order in which the installer writes them.
    QStringList pictureKeys;
    // True when the keys hold a file URL, false when they hold the bare path, as MATE's does. The
    // tests use it to build the value they expect.
    bool usesUri = true;
    // Builds a new installer for each call, so nothing an installer might remember can influence
    // the next one.
    std::function<void(std::shared_ptr<CommandRunner>, const QString&)> install;
};

// Any name but "cinnamon" and "mate" gives the GNOME entry. A misspelt name in a data row would
// therefore test GNOME without a word.
GSettingsDesktop gsettingsDesktop(const QString& name)
{
    if (name == u"cinnamon") {
        return {"org.cinnamon.desktop.background", {"picture-uri"}, true, [](auto runner, const QString& path) {
                    CinnamonWallpaperInstaller(runner).Install(path);
                }};
    }
    if (name == u"mate") {
        return {"org.mate.background", {"picture-filename"}, false, [](auto runner, const QString& path) {
                    MateWallpaperInstaller(runner).Install(path);
                }};
    }
    return {GnomeSchema, {"picture-uri", "picture-uri-dark"}, true, [](auto runner, const QString& path) {
                GnomeWallpaperInstaller(runner).Install(path);
            }};
}

// The system's environment is the base, so the tool and its schemas are found as usual. The
// keyfile backend then keeps the settings in a file below XDG_CONFIG_HOME, which is the temporary
// folder here, so the tests leave the user's own settings alone.
QProcessEnvironment keyfileEnvironment(const QTemporaryDir& config)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    return env;
}

} // namespace

// The class has no members: each test builds its own runner and temporary folders, so the tests do
// not depend on the order they run in.
class tst_WallpaperInstallers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first five columns are environment variables and the last is the name of the installer
    // they should lead to. An empty text means the variable is not set at all. The rows follow the
    // order of precedence: the desktop's name, the session's name, the sway socket, and then the
    // kind of display.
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
        // KDE is recognised with both a Wayland and an X11 display present: once the desktop is
        // known, the display variables no longer matter.
        QTest::newRow("KDE") << "KDE"
                             << ""
                             << ""
                             << "wayland-0"
                             << ":0"
                             << "kde";
        // Names are compared without regard to case, as the lower-case Cinnamon row shows too.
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
        // Split at the colons this gives two empty items, MATE and another empty one. The empty
        // ones must be passed over, neither matched nor taken as the end of the list.
        QTest::newRow("empty list items") << "::MATE:"
                                          << ""
                                          << ""
                                          << ""
                                          << ":0"
                                          << "mate";
        // The list is read from the left. Hyprland has no installer of its own, as the "unknown
        // Wayland" row shows, so KDE is the first known name, and the GNOME behind it no longer
        // counts.
        QTest::newRow("first known name wins") << "Hyprland:KDE:GNOME"
                                               << ""
                                               << ""
                                               << ""
                                               << ":0"
                                               << "kde";
        // Both the desktop's name and the sway socket are set, and the name wins. The socket
        // decides only when no name is known.
        QTest::newRow("desktop beats sway socket") << "KDE"
                                                   << ""
                                                   << "/run/sway.sock"
                                                   << "w"
                                                   << ""
                                                   << "kde";
        // The two variables contradict each other here: XDG_CURRENT_DESKTOP is asked first, and
        // DESKTOP_SESSION only helps out when it gives nothing known.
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
        // DESKTOP_SESSION may hold the path of a session file, and then its last part is the name:
        // "xfce" here.
        QTest::newRow("session file path") << ""
                                           << "/usr/share/xsessions/xfce"
                                           << ""
                                           << ""
                                           << ":0"
                                           << "xfce";
        // An unknown desktop name does not end the search: "Foo" leads nowhere, so the session's
        // name is tried next.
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
        // DISPLAY is set as well, as it is when X11 programs can run inside a Wayland session. The
        // Wayland display has to rule out drawing on the X11 root window, which would not be what
        // the user sees.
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
        // Neither name is known and there is no Wayland display, so the X11 display alone decides,
        // as on a bare X server.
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
        // Starts empty and not as a copy of the system's environment, otherwise the desktop the
        // tests run on would leak into the result.
        QProcessEnvironment env;
        const auto set = [&env](const char* name, const QString& value) {
            // An empty column leaves the variable out altogether, so the rows test a missing
            // variable and not one set to an empty text.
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
        // An installer comes back in every case: when nothing fits it is one named "none", so
        // callers need not expect a null pointer.
        QVERIFY(installer);
        QCOMPARE(installer->Name(), expected);
    }

    void gnome_data() { addAwkwardPaths(); }
    void gnome()
    {
        QFETCH(QString, path);
        auto runner = std::make_shared<RecordingCommandRunner>();
        runner->setResponder(gsettingsAnswering(GnomeSchema, {{"color-shading-type", "'solid'"},
                                                              {"picture-options", "'zoom'"},
                                                              {"picture-uri", "'file:///usr/share/old.png'"},
                                                              {"picture-uri-dark", "''"}}));
        GnomeWallpaperInstaller(runner).Install(path);

        const QList<QStringList> lines = runner->commandLines();
        // One question and two writes. There is no fourth command because the mode "zoom" already
        // shows a picture and is left as it is.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), (QStringList{"gsettings", "list-recursively", GnomeSchema}));
        const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        // The fixed part is compared literally. The value is read back with parseGVariantString,
        // which was written apart from the installer's own quoting, so a mistake there cannot
        // cancel itself out.
        QCOMPARE(lines.at(1).mid(0, 4), (QStringList{"gsettings", "set", GnomeSchema, "picture-uri"}));
        QCOMPARE(setValue(lines.at(1)), uri);
        QCOMPARE(lines.at(2).mid(0, 4), (QStringList{"gsettings", "set", GnomeSchema, "picture-uri-dark"}));
        QCOMPARE(setValue(lines.at(2)), uri);
        // The desktop opens exactly our file.
        QCOMPARE(QUrl(uri).toLocalFile(), path);
        // Each command carries a time limit above zero and no longer than the default, so a
        // settings tool that hangs cannot hold the program up for longer than that.
        for (const RecordingCommandRunner::Call& call : runner->calls()) {
            QVERIFY(call.timeoutMs > 0 && call.timeoutMs <= CommandRunner::DefaultTimeoutMs);
        }
    }

    // A key that already names the file is not written: the desktops reload a replaced file by themselves, and
    // the write that forced a change (through an empty value) flashed the plain colour.
    void keysAlreadyNamingTheFile_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("heldKeys");
        QTest::addColumn<QStringList>("writtenKeys");
        const QString plain = "/home/ana/.config/Quorvelle/Wallpaper.bmp";
        // In a URL the single quote stays as it is while the double quote and the line break are
        // encoded, so gsettings prints that value in double quotes. MATE holds the bare path,
        // where each of these characters has to be unescaped before it can be compared.
        const QString quoted = "/home/zoé/it's \"mine\"\n/w.bmp";
        QTest::newRow("GNOME, both keys held")
            << "gnome" << plain << QStringList{"picture-uri", "picture-uri-dark"} << QStringList{};
        // Each key is judged by itself: the one that already names the file is left alone and only
        // the other one is written.
        QTest::newRow("GNOME, light key held")
            << "gnome" << plain << QStringList{"picture-uri"} << QStringList{"picture-uri-dark"};
        QTest::newRow("GNOME, dark key held")
            << "gnome" << plain << QStringList{"picture-uri-dark"} << QStringList{"picture-uri"};
        QTest::newRow("GNOME, quotes and line break held")
            << "gnome" << quoted << QStringList{"picture-uri", "picture-uri-dark"} << QStringList{};
        QTest::newRow("Cinnamon, held") << "cinnamon" << plain << QStringList{"picture-uri"} << QStringList{};
        QTest::newRow("Cinnamon, not held") << "cinnamon" << plain << QStringList{} << QStringList{"picture-uri"};
        QTest::newRow("MATE, held") << "mate" << quoted << QStringList{"picture-filename"} << QStringList{};
        QTest::newRow("MATE, not held") << "mate" << quoted << QStringList{} << QStringList{"picture-filename"};
    }
    void keysAlreadyNamingTheFile()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, path);
        QFETCH(QStringList, heldKeys);
        QFETCH(QStringList, writtenKeys);
        const GSettingsDesktop target = gsettingsDesktop(desktop);
        const QString value = target.usesUri ? QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) : path;
        // The mode shows a picture already, so no write of the mode can get in among the expected
        // commands.
        QList<QPair<QString, QString>> keys = {{"picture-options", "'zoom'"}};
        for (const QString& key : target.pictureKeys) {
            // As gsettings prints them: in double quotes when the text holds a single quote.
            keys.append({key, printedString(heldKeys.contains(key) ? value : "/usr/share/backgrounds/old.png")});
        }
        auto runner = std::make_shared<RecordingCommandRunner>();
        runner->setResponder(gsettingsAnswering(target.schema, keys));
        target.install(runner, path);

        // The question is expected in every row, even when no write follows, since the installer
        // can only learn from it what the keys hold.
        QList<QStringList> expected = {{"gsettings", "list-recursively", target.schema}};
        for (const QString& key : writtenKeys) {
            // The installer's own quoting is used for the expected text here; whether that quoting
            // is right is checked by parseStringLiteral and, with the real tool, by
            // realGSettingsLiteral.
            expected.append({"gsettings", "set", target.schema, key, GSettings::stringLiteral(value)});
        }
        QCOMPARE(runner->commandLines(), expected);
    }

    // The listing also tells which keys the schema has. A key that does not occur in it is not
    // written, as a schema without a dark variant would reject the command.
    void gnomeWithoutDarkKey()
    {
        auto runner = std::make_shared<RecordingCommandRunner>();
        runner->setResponder(
            gsettingsAnswering(GnomeSchema, {{"picture-options", "'zoom'"}, {"picture-uri", "'file:///old.png'"}}));
        GnomeWallpaperInstaller(runner).Install("/tmp/w.bmp");
        // The question and the single write of picture-uri.
        QCOMPARE(runner->calls().size(), 2);
        for (const QStringList& line : runner->commandLines()) {
            QVERIFY(!line.contains("picture-uri-dark"));
        }
        QCOMPARE(setValue(runner->commandLines().last()), "file:///tmp/w.bmp");
    }

    void gsettingsUnreachable_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("programMissing");
        // Each of the three desktops gets two rows, one where gsettings cannot be run and one
        // where it runs but reports a failure.
        for (const char* desktop : {"gnome", "cinnamon", "mate"}) {
            QTest::addRow("%s, no gsettings", desktop) << desktop << true;
            QTest::addRow("%s, no schema", desktop) << desktop << false;
        }
    }
    void gsettingsUnreachable()
    {
        QFETCH(QString, desktop);
        QFETCH(bool, programMissing);
        auto runner = std::make_shared<RecordingCommandRunner>();
        // Whatever is asked gets the same bad answer. An installer that wrote its keys without
        // regard to that answer would show up as further calls.
        runner->setResponder([programMissing](const QString&, const QStringList&) {
            return programMissing ? RecordingCommandRunner::missing() : RecordingCommandRunner::failed();
        });
        gsettingsDesktop(desktop).install(runner, "/tmp/w.bmp");
        QCOMPARE(runner->calls().size(), 1); // only the question what the keys hold
    }

    void gsettingsListing()
    {
        // Lines of other schemas, lines without a value and a value holding spaces.
        auto runner = std::make_shared<RecordingCommandRunner>();
        runner->setResponder([](const QString&, const QStringList&) {
            // The schema and the key end at the first two spaces and the rest of the line is the
            // value, so the space in 'a b.bmp' must survive.
            return RecordingCommandRunner::succeeded("org.gnome.desktop.background picture-uri 'file:///a b.bmp'\n"
                                                     "org.gnome.desktop.other picture-options 'none'\n"
                                                     "org.gnome.desktop.background lonely\n"
                                                     "\n"
                                                     "org.gnome.desktop.background primary-color '#023c88'\n");
        });
        const GSettings::Values values = GSettings(runner).values(GnomeSchema);
        // The values are kept as raw GVariant text, quotes included; turning them into plain
        // strings is the separate job of parseStringLiteral. The line of the other schema, the
        // empty line and the key without a value leave no entry.
        QCOMPARE(values, (GSettings::Values{{"picture-uri", "'file:///a b.bmp'"}, {"primary-color", "'#023c88'"}}));
        QCOMPARE(runner->commandLines(), (QList<QStringList>{{"gsettings", "list-recursively", GnomeSchema}}));
    }

    // The value column is looked at only in the valid rows; the rows that must be refused leave it
    // empty.
    void parseStringLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("value");
        QTest::newRow("single quotes") << "'file:///a.bmp'" << true << "file:///a.bmp";
        QTest::newRow("double quotes around a single quote") << "\"it's\"" << true << "it's";
        QTest::newRow("escaped quotes") << "\"say \\\"hi\\\" it's\"" << true << "say \"hi\" it's";
        QTest::newRow("letters") << "'a\\nb\\tc\\rd\\ae\\bf\\fg\\vh'" << true << "a\nb\tc\rd\ae\bf\fg\vh";
        QTest::newRow("backslash") << "'\\\\x'" << true << "\\x";
        QTest::newRow("four digits") << "'\\u001b\\u00e9'" << true << QString(QChar(0x1b)) + QChar(0xe9);
        // This character lies above U+FFFF, so the one escape has to become two QChars, a
        // surrogate pair.
        QTest::newRow("eight digits") << "'\\U0001f642'" << true << QString::fromUcs4(U"\U0001f642");
        QTest::newRow("empty") << "''" << true << "";
        QTest::newRow("line end around it") << "  'x'\n" << true << "x";
        QTest::newRow("unquoted") << "file:///a.bmp" << false << "";
        // The quote in the middle would end the literal, and what follows it would be left over.
        QTest::newRow("quote inside") << "'it's'" << false << "";
        // It opens with a single quote and closes with a double one, so the two do not belong
        // together.
        QTest::newRow("unbalanced") << "'x\"" << false << "";
        // The backslash takes the last quote for itself, so the literal never ends.
        QTest::newRow("backslash at the end") << "'x\\'" << false << "";
        // Only two hex digits stand where this escape needs four.
        QTest::newRow("short escape") << "'\\u12'" << false << "";
        // One above U+10FFFF, the highest code point there is.
        QTest::newRow("beyond Unicode") << "'\\U00110000'" << false << "";
        QTest::newRow("a number") << "42" << false << "";
        // A valid GVariant text that is no string literal, so it has to be told apart from a
        // broken string only by being refused too.
        QTest::newRow("a typed value") << "@ms nothing" << false << "";
    }
    void parseStringLiteral()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, value);
        const std::optional<QString> parsed = GSettings::parseStringLiteral(text);
        // The optional tells an empty string from no string: '' is valid and gives an empty value,
        // while an unquoted text gives none.
        QCOMPARE(parsed.has_value(), valid);
        if (valid) {
            QCOMPARE(*parsed, value);
            // Our own literal for the value reads back the same.
            QCOMPARE(GSettings::parseStringLiteral(GSettings::stringLiteral(value)), value);
        }
    }

    // A desktop set to show no picture, only its colour, would never show ours: that mode becomes one that shows the
    // picture at its size (our picture has the screen's size). Any other mode is the user's choice and stays.
    void noPictureMode_data()
    {
        // The mode is given as the desktop's own store holds it: a quoted literal for gsettings, a
        // number for XFCE and a bare word for pcmanfm-qt. An empty "written" column means that no
        // mode may be written at all.
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("written");
        QTest::newRow("GNOME none") << "gnome"
                                    << "'none'"
                                    << "centered";
        QTest::newRow("GNOME zoom kept") << "gnome"
                                         << "'zoom'"
                                         << "";
        QTest::newRow("GNOME wallpaper kept") << "gnome"
                                              << "'wallpaper'"
                                              << "";
        QTest::newRow("GNOME spanned kept") << "gnome"
                                            << "'spanned'"
                                            << "";
        QTest::newRow("Cinnamon none") << "cinnamon"
                                       << "'none'"
                                       << "centered";
        QTest::newRow("Cinnamon stretched kept") << "cinnamon"
                                                 << "'stretched'"
                                                 << "";
        QTest::newRow("MATE scaled kept") << "mate"
                                          << "'scaled'"
                                          << "";
        // Zero is the mode without a picture and is replaced by 1. The rows with 5 and 2 are
        // picture modes and stay.
        QTest::newRow("XFCE none") << "xfce"
                                   << "0"
                                   << "1";
        QTest::newRow("XFCE zoomed kept") << "xfce"
                                          << "5"
                                          << "";
        QTest::newRow("XFCE tiled kept") << "xfce"
                                         << "2"
                                         << "";
        QTest::newRow("LXQt none") << "lxqt"
                                   << "none"
                                   << "center";
        // A word that is not a known mode is treated like "none", since nothing says that it would
        // show a picture.
        QTest::newRow("LXQt unknown mode") << "lxqt"
                                           << "sideways"
                                           << "center";
        // With an empty mode the test writes no settings file, so this row also covers a user who
        // has none yet.
        QTest::newRow("LXQt no mode") << "lxqt"
                                      << ""
                                      << "center";
        QTest::newRow("LXQt zoom kept") << "lxqt"
                                        << "zoom"
                                        << "";
        QTest::newRow("LXQt stretch kept") << "lxqt"
                                           << "stretch"
                                           << "";
        QTest::newRow("LXQt fit kept") << "lxqt"
                                       << "fit"
                                       << "";
        // pcmanfm leaves its colour mode by itself when it is given a picture.
        QTest::newRow("LXDE color left to pcmanfm") << "lxde"
                                                    << "color"
                                                    << "";
    }
    // Each branch plays one kind of desktop, collects the commands that touch the mode in
    // modeWrites and, where a write is expected, compares it in full. The rows that keep their
    // mode are settled by the common check at the end.
    void noPictureMode()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, mode);
        QFETCH(QString, written);
        const QString path = "/home/ana/Wallpaper.bmp";
        auto runner = std::make_shared<RecordingCommandRunner>();
        QList<QStringList> modeWrites;
        if (desktop == u"xfce") {
            // The listing names the mode before the picture, although the installer has to write
            // them the other way round. An installer that simply followed the listing would be
            // noticed.
            runner->setResponder(xfconfAnswering("/backdrop/screen0/monitor0/workspace0/image-style  " + mode +
                                                 "\n"
                                                 "/backdrop/screen0/monitor0/workspace0/last-image   /old.png\n"));
            XfceWallpaperInstaller(runner).Install(path);
            for (const QStringList& line : runner->commandLines()) {
                // In a write the parts are the program, "-c", the channel, "-p" and the property,
                // so index 4 is the property's path. The "-s" rules out the listing command.
                if (line.contains("-s") && line.at(4).endsWith("/image-style")) {
                    modeWrites.append(line);
                }
            }
            // Index 0 is the listing, so the first write has to be the picture. The mode follows,
            // so that the old picture never appears in the new mode.
            QCOMPARE(runner->commandLines().at(1).at(4), "/backdrop/screen0/monitor0/workspace0/last-image");
            if (!written.isEmpty()) {
                QCOMPARE(modeWrites,
                         (QList<QStringList>{{"xfconf-query", "-c", "xfce4-desktop", "-p",
                                              "/backdrop/screen0/monitor0/workspace0/image-style", "-s", written}}));
            }
        } else if (desktop == u"lxqt" || desktop == u"lxde") {
            QTemporaryDir config;
            QVERIFY(config.isValid());
            // No file is written for an empty mode: the installer then finds no settings at all in
            // the folder it is given.
            if (!mode.isEmpty()) {
                QVERIFY(writeTestFile(config.filePath("pcmanfm-qt/lxqt/settings.conf"),
                                      "[Desktop]\nWallpaper=/old.png\nWallpaperMode=" + mode.toUtf8() + "\n"));
            }
            // The LXQt installer is told where to look for settings and can read the mode. The
            // LXDE one gets no folder, in keeping with its mode being left to pcmanfm.
            const auto installer = desktop == u"lxqt" ? PcmanfmWallpaperInstaller::lxqt(runner, {config.path()})
                                                      : PcmanfmWallpaperInstaller::lxde(runner);
            installer->Install(path);
            for (const QStringList& line : runner->commandLines()) {
                if (line.contains("--wallpaper-mode")) {
                    modeWrites.append(line);
                }
            }
            // Two commands with or without a mode: pcmanfm is given the picture under two
            // spellings, as the test pcmanfm explains.
            QCOMPARE(runner->commandLines().size(), 2);
            if (!written.isEmpty()) {
                // The mode travels as additional arguments of the first command, so picture and
                // mode arrive together and the second command does not repeat it.
                QCOMPARE(modeWrites, (QList<QStringList>{{"pcmanfm-qt", "--set-wallpaper", "/home/ana/./Wallpaper.bmp",
                                                          "--wallpaper-mode", written}}));
            }
        } else {
            const GSettingsDesktop target = gsettingsDesktop(desktop);
            QList<QPair<QString, QString>> keys = {{"picture-options", mode}};
            for (const QString& key : target.pictureKeys) {
                keys.append({key, "'/old.png'"});
            }
            runner->setResponder(gsettingsAnswering(target.schema, keys));
            target.install(runner, path);
            for (const QStringList& line : runner->commandLines()) {
                if (line.contains("picture-options")) {
                    modeWrites.append(line);
                }
            }
            if (!written.isEmpty()) {
                QCOMPARE(modeWrites, (QList<QStringList>{{"gsettings", "set", target.schema, "picture-options",
                                                          GSettings::stringLiteral(written)}}));
                // Once the picture names our file, so that the previous one is never placed anew.
                QCOMPARE(runner->commandLines().last(), modeWrites.first());
            }
        }
        // For the rows that keep their mode this is the deciding check: not a single command may
        // mention it.
        if (written.isEmpty()) {
            QCOMPARE(modeWrites, QList<QStringList>{});
        }
    }

    void mateAndCinnamon_data() { addAwkwardPaths(); }
    void mateAndCinnamon()
    {
        QFETCH(QString, path);
        const QString mate = "org.mate.background";
        const QString cinnamon = "org.cinnamon.desktop.background";
        auto runner = std::make_shared<RecordingCommandRunner>();
        // One runner serves both installers, so the answer is chosen by the schema, the second
        // argument. Using value instead of at gives an empty text where the list is shorter. The
        // captured names are locals that live as long as the runner does here.
        runner->setResponder([&](const QString&, const QStringList& args) {
            return RecordingCommandRunner::succeeded(args.value(1) == mate
                                                         ? (mate + " picture-filename '/old.png'\n").toUtf8()
                                                         : (cinnamon + " picture-uri 'file:///old.png'\n").toUtf8());
        });
        MateWallpaperInstaller(runner).Install(path);
        CinnamonWallpaperInstaller(runner).Install(path);
        const QList<QStringList> lines = runner->commandLines();
        // One question and one write for each installer. Neither listing holds a picture-options
        // key, so there is no mode to write either.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), (QStringList{"gsettings", "list-recursively", mate}));
        QCOMPARE(lines.at(1).mid(0, 4), (QStringList{"gsettings", "set", mate, "picture-filename"}));
        // MATE's key takes the bare path. Cinnamon's takes a URL, which is why the last check
        // turns its value back into a path first.
        QCOMPARE(setValue(lines.at(1)), path);
        QCOMPARE(lines.at(2), (QStringList{"gsettings", "list-recursively", cinnamon}));
        QCOMPARE(lines.at(3).mid(0, 4), (QStringList{"gsettings", "set", cinnamon, "picture-uri"}));
        QCOMPARE(QUrl(setValue(lines.at(3))).toLocalFile(), path);
    }

    void xfce_data()
    {
        addAwkwardPaths();
        // Cleaned, this is /home/ana/pics/w.bmp: the double slash, the single dot and the "old/.."
        // all go.
        QTest::newRow("roundabout path") << "/home/ana//pics/./old/../w.bmp";
    }
    void xfce()
    {
        QFETCH(QString, path);
        // Three places for a picture, one for each case: the first shows another picture, the
        // second is empty and the third already names our file.
        const QString first = "/backdrop/screen0/monitor0/workspace0/last-image";
        const QString second = "/backdrop/screen0/monitorHDMI-1/workspace1/last-image";
        const QString third = "/backdrop/screen0/monitorHDMI-1/workspace2/last-image";
        // xfdesktop watches the folder and compares the names it hears of with the plain path.
        const QString plainPath = QDir::cleanPath(path);
        auto runner = std::make_shared<RecordingCommandRunner>();
        // The number of spaces between property and value varies on purpose, as the tool lines its
        // columns up. The mode 5 and the single-workspace-mode line belong to the listing but must
        // not lead to any command.
        runner->setResponder(xfconfAnswering("/backdrop/screen0/monitor0/workspace0/image-style      5\n" + first +
                                             "       /usr/share/backgrounds/xfce/xfce-shapes.svg\n" + second + "  \n" +
                                             third + "  " + plainPath +
                                             "\n"
                                             "/backdrop/single-workspace-mode  true\n"));
        XfceWallpaperInstaller(runner).Install(path);
        // The third property is missing because it holds the path already. The writes follow the
        // order of the listing.
        QList<QStringList> expected = {
            {"xfconf-query", "-c", "xfce4-desktop", "-l", "-v"},
            {"xfconf-query", "-c", "xfce4-desktop", "-p", first, "-s", plainPath},
            {"xfconf-query", "-c", "xfce4-desktop", "-p", second, "-s", plainPath},
        };
        if (plainPath.contains(u'\n')) {
            // A value spanning lines cannot be told from the listing: one more write, which changes nothing.
            expected.append({"xfconf-query", "-c", "xfce4-desktop", "-p", third, "-s", plainPath});
        }
        // The complete list is compared, so an additional command would fail the test just as a
        // missing one would.
        QCOMPARE(runner->commandLines(), expected);
        // Never an empty value on the way.
        for (const QStringList& line : runner->commandLines()) {
            QVERIFY(!line.contains(QString()));
        }
    }

    void xfceUnreachable()
    {
        auto runner = std::make_shared<RecordingCommandRunner>();
        runner->setResponder([](const QString&, const QStringList&) { return RecordingCommandRunner::missing(); });
        XfceWallpaperInstaller(runner).Install("/tmp/w.bmp");
        // Only the listing was tried. Without it no property is known, so there is nothing to
        // write to.
        QCOMPARE(runner->calls().size(), 1);
    }

    // The sameFile column is the same path with "/./" before the file name: another text, but the
    // same file.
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
        // The name alone looks like an option. It does no harm as long as the full path is passed,
        // because that begins with a slash.
        QTest::newRow("option-like name") << "/tmp/--help"
                                          << "/tmp/./--help";
    }
    // Each installer runs its program twice, first with the roundabout spelling and then with the
    // plain one. Whichever of the two the desktop held before, at least one of the commands brings
    // it a changed name, and the plain path is what remains.
    void pcmanfm()
    {
        QFETCH(QString, path);
        QFETCH(QString, sameFile);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        // A mode that shows a picture, so the commands stay free of the mode arguments that a
        // missing settings file would bring in.
        QVERIFY(writeTestFile(config.filePath("pcmanfm-qt/lxqt/settings.conf"), "[Desktop]\nWallpaperMode=stretch\n"));
        auto runner = std::make_shared<RecordingCommandRunner>();
        const auto lxqt = PcmanfmWallpaperInstaller::lxqt(runner, {config.path()});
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
        // The second spelling is not tried once the first command could not be run.
        QCOMPARE(runner->calls().size(), 1);
    }

    // pcmanfm-qt reads its "lxqt" profile from the user's folder when the profile's folder is there, otherwise from
    // the first system folder that has it.
    void lxqtSettingsFile_data()
    {
        QTest::addColumn<QStringList>("profiles"); // the folders (by index) holding the profile
        QTest::addColumn<int>("chosen");
        QTest::newRow("user's own") << QStringList{"0", "1", "2"} << 0;
        QTest::newRow("first system folder having it") << QStringList{"2"} << 2;
        QTest::newRow("earlier system folder first") << QStringList{"1", "2"} << 1;
        // With no profile anywhere the answer is still a path, the one in the user's folder,
        // although no such file exists.
        QTest::newRow("nowhere: the user's") << QStringList{} << 0;
    }
    void lxqtSettingsFile()
    {
        QFETCH(QStringList, profiles);
        QFETCH(int, chosen);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Index 0 is the user's folder and the others are system folders in the order they are
        // searched; the data rows refer to these positions.
        const QStringList folders = {root.filePath("home"), root.filePath("etc"), root.filePath("share")};
        for (const QString& index : profiles) {
            // Only the profile's folder is made, without a settings.conf in it. It is the folder,
            // and not the file, that decides.
            QVERIFY(QDir().mkpath(folders.at(index.toInt()) + "/pcmanfm-qt/lxqt"));
        }
        QCOMPARE(PcmanfmWallpaperInstaller::LxqtSettingsFile(folders),
                 folders.at(chosen) + "/pcmanfm-qt/lxqt/settings.conf");
    }

    // The "plain" column says whether the file's name may go to swaymsg as it is. Any other name
    // is passed through a link with a harmless name.
    void sway_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("plain") << "Wallpaper_1-2+x@y:z.bmp" << true;
        // Letters beyond ASCII count as plain, so an ordinary accented name needs no link.
        QTest::newRow("accented letters") << "Fond_d_écran.bmp" << true;
        QTest::newRow("space") << "Wall paper.bmp" << false;
        QTest::newRow("quotes") << "it's \"x\".bmp" << false;
        // Sway separates commands with semicolons and commas, so this name passed as it is could
        // be read as a picture followed by the command "exit".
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
        // The link's folder must be plain too, as its path takes the place of the picture's;
        // swayWithoutPlainAlias shows the other case.
        QVERIFY(SwayWallpaperInstaller::IsPlainPath(runtime.path()));

        auto runner = std::make_shared<RecordingCommandRunner>();
        SwayWallpaperInstaller(runner, runtime.path()).Install(path);
        const QString alias = runtime.filePath(SwayWallpaperInstaller::AliasName());
        const QString passed = plain ? path : alias;
        // A single command covers every output. The star is an argument of its own and reaches
        // sway unchanged.
        QCOMPARE(runner->commandLines(), (QList<QStringList>{{"swaymsg", "output", "*", "bg", passed, "fill"}}));
        // The link is made only when it is needed: a plain name leaves the runtime folder
        // untouched.
        QCOMPARE(QFileInfo(alias).isSymLink(), !plain);
        if (!plain) {
            QCOMPARE(QFileInfo(alias).symLinkTarget(), path);
            // Installing again moves the link, whatever it pointed to.
            const QString other = pictures.filePath("other " + name);
            // The new name holds a space, so the link is needed again. It exists already from the
            // first call and has to be replaced. The new picture itself was never made, which
            // shows that the link does not depend on it.
            SwayWallpaperInstaller(runner, runtime.path()).Install(other);
            QCOMPARE(QFileInfo(alias).symLinkTarget(), other);
            // Index 4 is the path given to sway. It stays the same text although it now leads to
            // another picture.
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
        // Rather than pass a name that sway would take apart, the installer does nothing: no
        // command is run at all.
        QVERIFY(runner->calls().isEmpty());
    }

    void kdeScript_data()
    {
        addAwkwardPaths();
        // Harmless in a script file, but it would end a script that is embedded in a page.
        QTest::newRow("script end") << "/tmp/</script><script>alert(1)</script>.bmp";
        // Without escaping, the quote would close the string and the rest of the name would run as
        // script code; the two slashes would turn what is left of the line into a comment.
        QTest::newRow("closing the literal") << "/tmp/\";desktops()[0].wallpaperPlugin=\"x\";//.bmp";
        // JavaScript long took these two characters for line ends, which are not allowed inside a
        // quoted string, so they have to be escaped.
        QTest::newRow("line separators") << QString("/tmp/a") + QChar(0x2028) + "b" + QChar(0x2029) + ".bmp";
    }
    void kdeScript()
    {
        QFETCH(QString, path);
        const QString script = KdeWallpaperInstaller::Script(path);
        // The script for a harmless path is the yardstick: after the first line both scripts must
        // be identical.
        const QString reference = KdeWallpaperInstaller::Script("/plain.bmp");
        const QString prefix = "var url = ";
        QVERIFY(script.startsWith(prefix));
        // The first line is the assignment of the URL. A line break from the path that came
        // through unescaped would end it too early, and the checks below would fail.
        const qsizetype end = script.indexOf(u'\n');
        // The first half has to be checked first: without a line break the position is -1 and
        // there would be no character to look at.
        QVERIFY(end > 0 && script.at(end - 1) == u';');
        // Cuts out what stands between the prefix and the semicolon. The prefix has 10 characters;
        // with the line break at 30 the semicolon is at 29, and the literal is the 30 - 1 - 10 =
        // 19 characters from index 10 on.
        const QString literal = script.mid(prefix.size(), end - 1 - prefix.size());
        // Only the literal differs from a harmless path's script.
        QCOMPARE(script.mid(end), reference.mid(reference.indexOf(u'\n')));

        QJsonParseError error;
        // The literal is read as JSON, whose strings are written like JavaScript's. The brackets
        // make it an array because a document needs an array or an object on the outside, and
        // exactly one element shows that the literal is a single value.
        const QJsonDocument parsed = QJsonDocument::fromJson("[" + literal.toUtf8() + "]", &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(parsed.array().size(), 1);
        const QString url = parsed.array().at(0).toString();
        QCOMPARE(QUrl(url).toLocalFile(), path);
        // Three slashes: the host part is empty, so the URL means a file on this machine.
        QVERIFY(url.startsWith("file:///"));

        // The image is cleared before the file is named again, for every desktop.
        const qsizetype cleared = script.indexOf("writeConfig(\"Image\", \"\")");
        const qsizetype named = script.indexOf("writeConfig(\"Image\", url)");
        // A text that is not found gives -1, so this also fails when either of the two calls is
        // missing from the script.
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
        // The quotes at both ends are included, which does no harm. Any line end or control
        // character has to appear as an escape and never as itself.
        for (const QChar c : literal) {
            QVERIFY2(c.unicode() >= 0x20 && c != QChar(0x2028) && c != QChar(0x2029), "raw line end or control");
        }
        // This pair would begin a closing tag if the script stood in a page, so the slash has to
        // be written in some other way.
        QVERIFY(!literal.contains("</"));
        // No unescaped quote inside: the literal ends where it should.
        const QString inner = literal.mid(1, literal.size() - 2);
        // A backslash takes the next character with it, so in a\"b the quote is skipped as
        // escaped. In a\\"b the second backslash is skipped instead and the quote is found bare,
        // as it should be.
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner.at(i) == u'\\') {
                ++i;
            } else {
                QVERIFY(inner.at(i) != u'"');
            }
        }
        // Escaping alone is not enough: read back, the literal has to give exactly the text that
        // went in.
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
        // PATH is the one variable taken over from the test's own environment, which is what the
        // check for HOME= further down relies on.
        env.insert("PATH", qEnvironmentVariable("PATH"));
        ProcessCommandRunner runner(env);

        const QStringList args = {"two words", "", "'\"$HOME;`id`", "line\nbreak", "-n", "zoé"};
        // The printf program repeats its format until the arguments are used up, so it writes each
        // argument followed by a zero byte. No argument can hold a zero byte itself, so the output
        // can be split without doubt, even where an argument has a line break in it.
        CommandRunner::Result result = runner.run("printf", QStringList{"%s\\0"} + args);
        QVERIFY(result.ok());
        QList<QByteArray> received = result.output.split('\0');
        // The output ends with a zero byte, so splitting it leaves one empty piece behind the last
        // argument: six arguments give seven pieces. The argument that is itself empty stays in
        // the list.
        QCOMPARE(received.takeLast(), QByteArray());
        QStringList texts;
        for (const QByteArray& part : received) {
            texts.append(QString::fromUtf8(part));
        }
        // Equality shows that no shell came in between: $HOME was not replaced, `id` was not run
        // and nothing was split at the spaces.
        QCOMPARE(texts, args);

        result = runner.run("env", {});
        QVERIFY(result.ok());
        QVERIFY(result.output.split('\n').contains("QUORVELLE_PROBE=a b;$c"));
        // The child sees only the environment handed to the runner and not the test's own in
        // addition.
        QVERIFY(!result.output.contains("HOME="));

        result = runner.run("false", {});
        // The program ran to its end and reported 1. Finished is therefore true while ok is false,
        // unlike the program below that cannot be started and never finishes.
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
            QSKIP("gsettings is not installed (Debian package libglib2.0-bin)");
        }
        QTemporaryDir config;
        QVERIFY(config.isValid());
        // The real tool, with every command recorded.
        auto real = std::make_shared<ProcessCommandRunner>(keyfileEnvironment(config));
        auto runner = std::make_shared<RecordingCommandRunner>();
        // Every command is recorded and then carried out by the real tool, so both the command
        // lines and their effect can be checked.
        runner->setResponder(
            [real](const QString& program, const QStringList& args) { return real->run(program, args); });
        // Asked once before anything is changed: it tells whether the schema is installed and
        // whether this version of it has the dark key.
        const GSettings::Values before = GSettings(runner).values(GnomeSchema);
        if (!before.contains("picture-uri")) {
            QSKIP("the GNOME desktop schemas are not installed (Debian package gsettings-desktop-schemas)");
        }
        const bool hasDark = before.contains("picture-uri-dark");
        // A desktop that shows only its colour.
        QVERIFY(GSettings(runner).setString(GnomeSchema, "picture-options", "none"));
        GnomeWallpaperInstaller installer(runner);
        // The first round has to write, the second finds its own values in place. Both must end
        // with the same settings.
        for (int round = 0; round < 2; ++round) {
            // The runner has already recorded the commands of the preparation, so only the
            // difference counts. The "get" commands below go straight to the real runner and are
            // not recorded.
            const qsizetype callsBefore = runner->calls().size();
            installer.Install(path);
            const CommandRunner::Result light = real->run("gsettings", {"get", GnomeSchema, "picture-uri"});
            QVERIFY(light.ok());
            const QString uri = parseGVariantString(QString::fromUtf8(light.output));
            QCOMPARE(uri, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
            QCOMPARE(QUrl(uri).toLocalFile(), path);
            if (hasDark) {
                const CommandRunner::Result dark = real->run("gsettings", {"get", GnomeSchema, "picture-uri-dark"});
                QVERIFY(dark.ok());
                QCOMPARE(parseGVariantString(QString::fromUtf8(dark.output)), uri);
            }
            const CommandRunner::Result options = real->run("gsettings", {"get", GnomeSchema, "picture-options"});
            QCOMPARE(QString::fromUtf8(options.output).trimmed(), "'centered'");
            // The second time the keys hold the file already, as the tool prints them: nothing is written.
            const qsizetype expectedCalls = round == 0 ? 1 + (hasDark ? 2 : 1) + 1 : 1;
            QCOMPARE(runner->calls().size() - callsBefore, expectedCalls);
        }
        // Written where the test said, not in the user's settings.
        QVERIFY(QFile::exists(config.filePath("glib-2.0/settings/keyfile")));
    }

    // The values are chosen for the quoting alone and need not be paths or URLs.
    void realGSettingsLiteral_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << "";
        QTest::newRow("single quotes") << "it's 'quoted'";
        QTest::newRow("double quotes") << "say \"hi\"";
        // Whichever quote encloses this text, the same one also occurs inside it, so escaping
        // cannot be avoided.
        QTest::newRow("both quotes") << "'\"'\"";
        QTest::newRow("backslashes") << "\\a\\\\b\\";
        QTest::newRow("line break and tab") << "one\ntwo\tthree\r";
        QTest::newRow("control characters") << QString("a") + QChar(1) + QChar(0x1b) + QChar(0x7f) + "b";
        // Each piece would mean something to the tool's own value parser, such as a type, a
        // variant or an array. Inside the quotes it has to stay plain text.
        QTest::newRow("GVariant syntax") << "@s 'x' <1> [2] {3} %s";
        QTest::newRow("non-ASCII") << "zoé 漢字 🙂";
    }
    void realGSettingsLiteral()
    {
        QFETCH(QString, value);
        if (QStandardPaths::findExecutable("gsettings").isEmpty()) {
            QSKIP("gsettings is not installed (Debian package libglib2.0-bin)");
        }
        QTemporaryDir config;
        QVERIFY(config.isValid());
        auto runner = std::make_shared<ProcessCommandRunner>(keyfileEnvironment(config));
        const GSettings settings(runner);
        if (!settings.values(GnomeSchema).contains("picture-options")) {
            QSKIP("the GNOME desktop schemas are not installed (Debian package gsettings-desktop-schemas)");
        }
        // Any string key will do: picture-uri takes any text.
        QVERIFY(settings.setString(GnomeSchema, "picture-uri", value));
        // The stored text is read back in two ways: here with the test's own parser, and below
        // with the parser of the installers. If only one of them fails, the fault lies in reading;
        // if both do, the literal was written wrongly.
        const CommandRunner::Result read = runner->run("gsettings", {"get", GnomeSchema, "picture-uri"});
        QVERIFY(read.ok());
        QCOMPARE(parseGVariantString(QString::fromUtf8(read.output)), value);
        // The listing the installers read gives it back the same.
        QCOMPARE(GSettings::parseStringLiteral(settings.values(GnomeSchema).value("picture-uri")), value);
    }

    void realGSettingsOtherDesktops_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::newRow("MATE") << "mate";
        QTest::newRow("Cinnamon") << "cinnamon";
    }
    // The whole way through the real tool for the two desktops whose schemas have other names. The
    // backend's file is in the temporary folder, so neither desktop has to be running.
    void realGSettingsOtherDesktops()
    {
        QFETCH(QString, desktop);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        auto runner = std::make_shared<ProcessCommandRunner>(keyfileEnvironment(config));
        const bool mate = desktop == u"mate";
        const QString schema = mate ? "org.mate.background" : "org.cinnamon.desktop.background";
        const QString key = mate ? "picture-filename" : "picture-uri";
        // Looking for the key covers a missing tool as well as a missing schema: in both cases the
        // listing does not hold it.
        if (!GSettings(runner).values(schema).contains(key)) {
            QSKIP("this desktop's schemas are not installed (Debian package mate-desktop-common or "
                  "cinnamon-desktop-data)");
        }
        // An accent, both kinds of quotes, spaces and a line break in one path, so a single run
        // goes through every step of the quoting.
        const QString path = "/home/zoé/it's \"a\" pic\n.bmp";
        if (mate) {
            MateWallpaperInstaller(runner).Install(path);
        } else {
            CinnamonWallpaperInstaller(runner).Install(path);
        }
        const CommandRunner::Result read = runner->run("gsettings", {"get", schema, key});
        QVERIFY(read.ok());
        const QString stored = parseGVariantString(QString::fromUtf8(read.output));
        // MATE must have kept the path itself, while Cinnamon's URL is turned back into a path
        // first.
        QCOMPARE(mate ? stored : QUrl(stored).toLocalFile(), path);
    }
};

// The installers only run commands or build texts here, so no display is needed and the tests can
// run on a bare console.
QTEST_GUILESS_MAIN(tst_WallpaperInstallers)
#include "tst_WallpaperInstallers.moc"
