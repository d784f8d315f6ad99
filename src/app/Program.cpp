#include "Program.h"

#include "ErrorHandler.h"
#include "ProgramFiles.h"
#include "QuorvelleApplication.h"
#include "Unit1.h"
#include "dialogs/Unit3.h"
#include "platform/Clock.h"
#include "platform/DialogPrompts.h"
#include "platform/DisplayCheck.h"
#include "platform/InputActivitySources.h"
#include "platform/Paths.h"
#include "platform/ScreenSaverRequestSources.h"
#include "platform/SessionBus.h"
#include "platform/SessionEnd.h"
#include "platform/SingleInstance.h"
#include "platform/WallpaperInstallers.h"
#include "viewer/Unit2.h"

#include <QProcessEnvironment>
#include <QSystemTrayIcon>

#include <cstdio>
#include <memory>

int RunProgram(int argc, char* argv[])
{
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
    const QString instanceClassName = TForm1::InstanceClassName(exePath);
    // The windows' X11 class comes from the application name, so it is the running copy's key as well.
    QCoreApplication::setApplicationName(instanceClassName);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(instanceClassName);
    if (instance.ForwardToRunningCopy())
        return 0;
    instance.Listen();
    // From here a SIGTERM or SIGHUP waits for the event loop, which saves the settings and ends.
    SessionEnd sessionEnd(&app);
    sessionEnd.watchSignals();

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
    const std::unique_ptr<InputActivitySource> inputActivity = CreateInputActivitySource();
    context.inputActivity = inputActivity.get();

    auto form1 = std::make_unique<TForm1>(context);
    auto form2 = std::make_unique<TForm2>(form1.get());
    auto form3 = std::make_unique<TForm3>(form1.get());
    form1->AttachForms(form2.get(), form3.get());
    QObject::connect(&instance, &SingleInstance::restoreRequested, form1.get(), &TForm1::WMRestoreApp);
    QObject::connect(form1.get(), &TForm1::quitConfirmed, &sessionEnd, &SessionEnd::quit);
    QObject::connect(&sessionEnd, &SessionEnd::saveRequested, form1.get(), &TForm1::saveAtSessionEnd);
    QObject::connect(&sessionEnd, &SessionEnd::endRequested, form1.get(), &TForm1::saveAtSessionEnd);
    // Without a notification area the program would be out of reach: its window shows instead. The icon is
    // added if a tray appears later.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        form1->show();
    const std::unique_ptr<ScreenSaverRequestSource> screenSaver = CreateScreenSaverRequestSource();
    QObject::connect(screenSaver.get(), &ScreenSaverRequestSource::screenSaverRequested, form1.get(),
                     &TForm1::ScreenSaverRequest);
    screenSaver->start();

    const int result = app.exec();
    // The main window goes first, as its destruction releases what the others may still show.
    form1.reset();
    form3.reset();
    form2.reset();
    ErrorHandler::Install(nullptr);
    return result;
}
