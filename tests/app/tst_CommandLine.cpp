/*
 * Checks CommandLine::Parse through three data-driven tests, one for each way a parse can end. A
 * line to run has outcome Run with both texts empty, an answered one has Exit with status 0 and
 * text in output only, and a refused one has Exit with status 1 and text in error only. Each row's
 * options go through line(), which puts a program path first. The expected texts are French, so
 * they depend on the translation that initTestCase installs before the first row.
 */
#include "app/CommandLine.h"
#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QTest>

// The command line as a user types it: what each option asks for, and what is refused before anything starts.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private:
    static QStringList line(const QStringList& options)
    {
        // The parser is given the program's path as first entry, as in
        // QCoreApplication::arguments(), so a row holds only what follows it.
        return QStringList{QStringLiteral("/opt/wall/quorvelle")} + options;
    }

private Q_SLOTS:
    // Qt Test runs this once before the other tests and skips them if it fails, so a missing
    // translation shows up here and not as a string of text mismatches.
    void initTestCase()
    {
        // As the program does before it reads its command line: Qt's own messages in French.
        QVERIFY(QtTranslation::InstallFrench(*QCoreApplication::instance()));
    }

    void commands_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<InstanceRequest>("request");
        QTest::addColumn<bool>("hasCommand");
        // Asks for the same request as --show; only hasCommand tells the two apart.
        QTest::addRow("no option: the window on a second start") << QStringList{} << InstanceRequest::Show << false;
        QTest::addRow("--show") << QStringList{"--show"} << InstanceRequest::Show << true;
        QTest::addRow("--next") << QStringList{"--next"} << InstanceRequest::Next << true;
        QTest::addRow("--start") << QStringList{"--start"} << InstanceRequest::Start << true;
        QTest::addRow("--stop") << QStringList{"--stop"} << InstanceRequest::Stop << true;
        QTest::addRow("--slideshow") << QStringList{"--slideshow"} << InstanceRequest::SlideShow << true;
        // A repeat of one command counts as one; two different commands are refused, as
        // refusals_data shows.
        QTest::addRow("the same command twice") << QStringList{"--next", "--next"} << InstanceRequest::Next << true;
    }
    void commands()
    {
        QFETCH(QStringList, options);
        QFETCH(InstanceRequest, request);
        QFETCH(bool, hasCommand);
        const CommandLine command = CommandLine::Parse(line(options));
        QCOMPARE(command.outcome, CommandLine::Outcome::Run);
        QCOMPARE(command.request, request);
        QCOMPARE(command.hasCommand, hasCommand);
        QVERIFY(command.output.isEmpty());
        QVERIFY(command.error.isEmpty());
    }

    void answers_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("output");
        const QString version = QStringLiteral("Quorvelle " QUORVELLE_VERSION "\n");
        QTest::addRow("--version") << QStringList{"--version"} << version;
        // The answer wins over a command on the same line: the outcome is Exit, so --stop is not
        // carried out.
        QTest::addRow("--version before a command") << QStringList{"--version", "--stop"} << version;
        // "help" is a marker, not the expected text: answers() sees it and checks the parts of the
        // help instead of comparing the whole.
        QTest::addRow("--help") << QStringList{"--help"} << "help";
        QTest::addRow("--help after a command") << QStringList{"--next", "--help"} << "help";
        // Help wins even when --version comes first.
        QTest::addRow("--help and --version") << QStringList{"--version", "--help"} << "help";
    }
    void answers()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, output);
        const CommandLine command = CommandLine::Parse(line(options));
        QCOMPARE(command.outcome, CommandLine::Outcome::Exit);
        QCOMPARE(command.exitStatus, 0);
        QVERIFY(command.error.isEmpty());
        if (output != QLatin1String("help")) {
            QCOMPARE(command.output, output);
            return;
        }
        // The usage line names the executable as it was started; each option is listed with its French
        // description.
        const QString help = command.output;
        // The name comes from the running test's own arguments, not from the path that line()
        // supplies.
        QVERIFY2(help.startsWith(QStringLiteral("Utilisation : ") + QCoreApplication::arguments().constFirst() +
                                 QStringLiteral(" [options]\n")),
                 qPrintable(help));
        QVERIFY2(help.contains(QStringLiteral("\nOptions :\n")), qPrintable(help));
        for (const char* expected :
             {"--help", "--version", "--next", "--start", "--stop", "--slideshow", "--show",
              "Affiche tout de suite l'image suivante", "Ouvre l'affichage plein écran", "Affiche cette aide"})
            QVERIFY2(help.contains(QString::fromUtf8(expected)), expected);
        QVERIFY2(!help.contains(QStringLiteral("help-all")), qPrintable(help));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("error");
        // An unknown option is named without its dashes.
        QTest::addRow("unknown option") << QStringList{"--frobnicate"} << "Option inconnue \"frobnicate\".";
        // A mistake outranks --help: the line is refused with status 1 and no help is given.
        QTest::addRow("unknown option beside --help") << QStringList{"--help", "--nxet"} << "Option inconnue \"nxet\".";
        QTest::addRow("short option") << QStringList{"-n"} << "Option inconnue \"n\".";
        // After a single dash each letter is an option of its own, so -next yields four unknown
        // names and the plural message.
        QTest::addRow("single dash word") << QStringList{"-next"} << "Options inconnues : n, e, x, t.";
        QTest::addRow("value given to a command") << QStringList{"--next=3"} << "Valeur inattendue après \"--next\".";
        QTest::addRow("argument") << QStringList{"photo.jpg"} << "Argument inattendu : photo.jpg";
        // What follows a bare -- is an argument even if it looks like a known option, and is
        // quoted with its dashes.
        QTest::addRow("argument after --") << QStringList{"--", "--next"} << "Argument inattendu : --next";
        // The message lists the commands in a fixed order, whatever order they were typed in.
        QTest::addRow("two commands") << QStringList{"--start", "--next"}
                                      << "Une seule commande à la fois : --next, --start, --stop, --slideshow ou "
                                         "--show.";
        // --show counts as a command here, although a line without options asks for the same
        // request.
        QTest::addRow("--show with another command") << QStringList{"--show", "--slideshow"}
                                                     << "Une seule commande à la fois : --next, --start, --stop, "
                                                        "--slideshow ou --show.";
    }
    void refusals()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, error);
        const CommandLine command = CommandLine::Parse(line(options));
        QCOMPARE(command.outcome, CommandLine::Outcome::Exit);
        QCOMPARE(command.exitStatus, 1);
        QCOMPARE(command.error, error);
        QVERIFY(command.output.isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
