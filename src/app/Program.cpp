#include "Program.h"

#include "Application.h"
#include "CommandLine.h"
#include "DialogPrompts.h"
#include "ProgramFiles.h"
#include "QtTranslation.h"
#include "QuorvelleApplication.h"
#include "core/PictureList.h"
#include "core/ProgramState.h"
#include "platform/Clock.h"
#include "platform/DisplayCheck.h"
#include "platform/InputActivitySources.h"
#include "platform/MonitorLayout.h"
#include "platform/Paths.h"
#include "platform/ScreenChangeWatch.h"
#include "platform/ScreenSaverRequestSources.h"
#include "platform/SessionBus.h"
#include "platform/SessionEnd.h"
#include "platform/SingleInstance.h"
#include "platform/StatusNotifierHostWatcher.h"
#include "platform/WallpaperInstallers.h"
#include "platform/WindowClass.h"
#include "platform/XEmbedTrayWatcher.h"
#include "ui/ErrorHandler.h"
#include "ui/MainWindow.h"
#include "ui/OptionsDialog.h"
#include "ui/SlideShowWindow.h"

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// The command line, read before a display is needed: --help and --version answer without one, and a wrong
// option ends the start before anything shows. A start without arguments reads nothing.
CommandLine ReadCommandLine(int argc, char* argv[])
{
    if (argc <= 1)
        return {};
    QCoreApplication parsing(argc, argv);
    QtTranslation::InstallFrench(parsing);
    return CommandLine::Parse(QCoreApplication::arguments());
}

} // namespace

int RunProgram(int argc, char* argv[])
{
    const CommandLine command = ReadCommandLine(argc, argv);
    if (command.outcome == CommandLine::Outcome::Exit) {
        if (command.exitStatus == 0)
            std::fputs(qPrintable(command.output), stdout);
        else
            std::fprintf(stderr, "quorvelle: %s\n", qPrintable(command.error));
        return command.exitStatus;
    }

    QString displayProblem;
    if (!DisplayCheck::CanOpenDisplay(displayProblem)) {
        std::fprintf(stderr, "quorvelle: %s\n", qPrintable(displayProblem));
        return 1;
    }
    // Before the application object, whose accessibility bridge is the first to reach for the bus.
    if (SessionBus::PrepareForStart() == SessionBus::Preparation::SilentBusDisabled)
        std::fprintf(stderr, "quorvelle: le bus de session D-Bus ne répond pas, le programme se passe de lui\n");

    QuorvelleApplication app(argc, argv);
    const QString exePath = Paths::ApplicationExeName();
    const QString instanceClassName = ::instanceClassName(exePath);
    // The windows' X11 class is the running copy's key; the desktop lists the program by its name.
    WindowClass::Pin(instanceClassName, QStringLiteral("Quorvelle"));
    QGuiApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(instanceClassName);
    if (instance.ForwardToRunningCopy(command.request))
        return 0;
    // From here a SIGTERM or SIGHUP waits for the event loop, which saves the settings and ends. Watched before
    // the socket listens: whoever sees this copy running may stop it at once.
    SessionEnd sessionEnd(&app);
    sessionEnd.watchSignals();
    instance.Listen();

    SystemClock clock;
    DialogPrompts prompts;
    ErrorHandler::Install(&prompts);

    const std::unique_ptr<WallpaperInstaller> wallpaper =
        CreateWallpaperInstaller(QProcessEnvironment::systemEnvironment());

    AppContext context;
    context.exePath = exePath;
    context.filesFolder = ProgramFilesFolder(exePath, QProcessEnvironment::systemEnvironment());
    context.clock = &clock;
    context.prompts = &prompts;
    context.wallpaper = wallpaper.get();
    const std::unique_ptr<MonitorLayoutSource> monitors =
        CreateMonitorLayoutSource(QProcessEnvironment::systemEnvironment());
    context.monitors = monitors.get();
    const std::unique_ptr<InputActivitySource> inputActivity = CreateInputActivitySource();
    context.inputActivity = inputActivity.get();
    // Qt chooses between a StatusNotifierItem host and an XEmbed tray once, when the tray icon is made: with
    // neither yet (a panel that starts after the program) the icon waits for the first to come.
    StatusNotifierHostWatcher statusNotifierHost(QDBusConnection::sessionBus());
    XEmbedTrayWatcher xembedTray;
    const bool trayPresent = statusNotifierHost.isHostRegistered() || xembedTray.isTrayPresent();
    context.trayIconDeferred = !trayPresent;

    // The state first: the windows show it and drive it, and it outlives them.
    const std::unique_ptr<ProgramState> state = context.makeState();
    auto mainWindow = std::make_unique<MainWindow>(*state, prompts,
                                                   trayPresent ? MainWindow::TrayIconStart::WithWindow
                                                               : MainWindow::TrayIconStart::WhenTrayAppears);
    auto slideShow = std::make_unique<SlideShowWindow>(&state->pictures());
    auto optionsDialog = std::make_unique<OptionsDialog>(context.exePath);
    auto application =
        std::make_unique<Application>(context, *state, *mainWindow, slideShow.get(), optionsDialog.get());
    QObject::connect(&instance, &SingleInstance::requestReceived, application.get(), &Application::performRequest);
    QObject::connect(mainWindow.get(), &MainWindow::quitConfirmed, &sessionEnd, &SessionEnd::quit);
    QObject::connect(&sessionEnd, &SessionEnd::saveRequested, application.get(), &Application::saveAtSessionEnd);
    QObject::connect(&sessionEnd, &SessionEnd::endRequested, application.get(), &Application::saveAtSessionEnd);
    // Without a notification area the program would be out of reach: its window shows instead. The icon is
    // added when a tray appears later.
    if (!trayPresent) {
        mainWindow->show();
        QObject::connect(&statusNotifierHost, &StatusNotifierHostWatcher::hostRegistered, mainWindow.get(),
                         &MainWindow::showTrayIcon);
        QObject::connect(&xembedTray, &XEmbedTrayWatcher::trayAppeared, mainWindow.get(), &MainWindow::showTrayIcon);
    }
    // Qt's screens tell of monitors; the window system's own watch also of a screen resized under them.
    const std::unique_ptr<ScreenChangeWatch> screenChanges =
        CreateScreenChangeWatch(QProcessEnvironment::systemEnvironment());
    if (screenChanges)
        QObject::connect(screenChanges.get(), &ScreenChangeWatch::screenChanged, &state->wallpaper(),
                         &WallpaperService::noteScreenChange);
    const std::unique_ptr<ScreenSaverRequestSource> screenSaver = CreateScreenSaverRequestSource();
    QObject::connect(screenSaver.get(), &ScreenSaverRequestSource::screenSaverRequested, application.get(),
                     [&application] { application->showSlideShow(false); });
    screenSaver->start();
    // No copy ran to take the command: this one carries it out once it runs.
    if (command.hasCommand)
        QTimer::singleShot(0, application.get(),
                           [&application, &command] { application->performRequest(command.request); });

    const int result = app.exec();
    // The links go first, then the main window, as its destruction releases what the others may still show.
    application.reset();
    mainWindow.reset();
    optionsDialog.reset();
    slideShow.reset();
    ErrorHandler::Install(nullptr);
    return result;
}
