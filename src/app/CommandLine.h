#pragma once

#include "platform/InstanceRequest.h"

#include <QString>
#include <QStringList>

// What the command line asks for. Parsed before anything is started, without a display: --help and --version
// answer and end, a fault ends with a French message, and a command becomes the request a start hands to the
// running copy (or carries out itself when none runs).
struct CommandLine
{
    enum class Outcome
    {
        Run,  // start, or hand the request over to the running copy
        Exit, // print output (status 0) or error (status 1) and end
    };

    Outcome outcome = Outcome::Run;
    // With Run: the request for the running copy; InstanceRequest::Show for a start without a command.
    InstanceRequest request = InstanceRequest::Show;
    // With Run: false for a start without a command, which a first copy answers by staying in the tray.
    bool hasCommand = false;
    // With Exit: the status to end with and what to print on standard output or standard error.
    int exitStatus = 0;
    QString output;
    QString error;

    // Reads the arguments (the program's path first). The help and the messages are in French when Qt's French
    // catalogue is installed in the application; the usage line names the application's executable.
    static CommandLine Parse(const QStringList& arguments);
    // The version the program reports.
    static QString Version();
};
