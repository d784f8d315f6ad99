/*
 * Turns the argument list into one CommandLine value, without printing or ending the process
 * itself. Parse builds its options from the Commands table plus help and version, then tests for a
 * parse fault, a stray argument, help, version and several commands, in that order. The first test
 * that applies returns through exitWith; otherwise the value carries the request to perform.
 */
#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <array>

namespace {

struct Command
{
    const char* name;
    InstanceRequest request;
    const char* description;
};

// The rows drive both the registration of the options and the lookup in Parse. A new row also
// needs the array size raised and its name added to the message about a single command, which
// lists them by hand.
const std::array<Command, 5> Commands{{
    {"next", InstanceRequest::Next, "Affiche tout de suite l'image suivante de la liste."},
    {"start", InstanceRequest::Start, "Active la rotation des images."},
    {"stop", InstanceRequest::Stop, "Désactive la rotation des images."},
    {"slideshow", InstanceRequest::SlideShow, "Ouvre l'affichage plein écran."},
    {"show", InstanceRequest::Show, "Affiche la fenêtre principale."},
}};

// Status 0 puts the text in output, any other status puts it in error.
CommandLine exitWith(int status, const QString& text)
{
    CommandLine line;
    line.outcome = CommandLine::Outcome::Exit;
    line.exitStatus = status;
    (status == 0 ? line.output : line.error) = text;
    return line;
}

} // namespace

QString CommandLine::Version()
{
    return QStringLiteral(QUORVELLE_VERSION_TEXT);
}

CommandLine CommandLine::Parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Change le fond d'écran à intervalles réguliers à partir d'une liste d'images.\n"
                       "Une commande est transmise à l'exemplaire en cours d'exécution ; "
                       "s'il n'y en a pas, le programme démarre et l'exécute lui-même."));
    const QCommandLineOption help(QStringLiteral("help"), QStringLiteral("Affiche cette aide et quitte."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Affiche la version et quitte."));
    parser.addOption(help);
    parser.addOption(version);
    for (const Command& command : Commands)
        parser.addOption(QCommandLineOption(QLatin1String(command.name), QString::fromUtf8(command.description)));

    // parse() only reports a fault, so the caller decides how to end. As faults come first, --help
    // beside an unknown option gives the error and status 1.
    if (!parser.parse(arguments))
        return exitWith(1, parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return exitWith(1, QStringLiteral("Argument inattendu : %1").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(help))
        return exitWith(0, parser.helpText());
    if (parser.isSet(version))
        return exitWith(0, QStringLiteral("Quorvelle %1\n").arg(Version()));

    CommandLine line;
    // Counts table rows, not occurrences: --next --stop gives 2, with request left at Stop, the
    // later row, and is refused below.
    int commands = 0;
    for (const Command& command : Commands) {
        if (parser.isSet(QLatin1String(command.name))) {
            line.request = command.request;
            line.hasCommand = true;
            // The same command twice is still one request.
            ++commands;
        }
    }
    if (commands > 1)
        return exitWith(1, QStringLiteral("Une seule commande à la fois : --next, --start, --stop, --slideshow ou "
                                          "--show."));
    return line;
}
