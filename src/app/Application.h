#pragma once

#include "AppContext.h"
#include "platform/InstanceRequest.h"

#include <QObject>

#include <memory>

class AboutDialog;
class MainWindow;
class OptionsDialog;
class ProgramState;
class SlideShowWindow;

// Links the program's windows over its state, none of which knows another: it reads the settings into the state
// and the main window, the main window asks for the slide show and the options through its signals, the slide
// show tells the entries the user chose, and the command line's requests of later starts are carried out here. The
// state and the windows are made before and outlive it. The slide show and the options dialog may be missing (as
// in tests): what they would show is then skipped.
class Application : public QObject
{
    Q_OBJECT

public:
    // Reads the settings, starts the rotation's tick and follows the screens.
    Application(const AppContext& context, ProgramState& state, MainWindow& mainWindow, SlideShowWindow* slideShow,
                OptionsDialog* options, QObject* parent = nullptr);
    ~Application() override;

    // Carries out what a start asked for on its command line (--show, --next, --start, --stop, --slideshow).
    void performRequest(InstanceRequest request);
    // The session is ending (or its manager asks for the data): the settings are saved as a close saves them, and
    // nothing is asked. A failed save cannot be shown any more; it is told on standard error.
    void saveAtSessionEnd();

    // Shows the slide show, or brings it to the front when it is open; activate: it becomes the active window
    // (the main window does when the slide show cannot show).
    void showSlideShow(bool activate);
    // Runs the options dialog over the rotation's period and the inactivity watch; an "Ok" stores what it shows.
    void showOptions();
    // The About dialog describes the running executable.
    void showAbout();
    AboutDialog& aboutDialog() const { return *m_about; }
    // An open slide show moves onto the primary screen as it is now, before the wallpaper is applied again.
    void followPrimaryScreen();

private:
    AppContext m_context;
    ProgramState& m_state;
    MainWindow& m_mainWindow;
    SlideShowWindow* m_slideShow;
    OptionsDialog* m_options;
    std::unique_ptr<AboutDialog> m_about;
};
