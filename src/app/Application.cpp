#include "Application.h"

#include "core/ProgramState.h"
#include "platform/WindowSystem.h"
#include "ui/AboutDialog.h"
#include "ui/MainWindow.h"
#include "ui/OptionsDialog.h"
#include "ui/SlideShowWindow.h"

#include <QApplication>

#include <cstdio>

Application::Application(const AppContext& context, ProgramState& state, MainWindow& mainWindow,
                         SlideShowWindow* slideShow, OptionsDialog* options, QObject* parent)
    : QObject(parent), m_context(context), m_state(state), m_mainWindow(mainWindow), m_slideShow(slideShow),
      m_options(options), m_about(std::make_unique<AboutDialog>(&mainWindow))
{
    connect(&mainWindow, &MainWindow::aboutRequested, this, &Application::showAbout);
    connect(&mainWindow, &MainWindow::slideShowRequested, this, &Application::showSlideShow);
    connect(&mainWindow, &MainWindow::optionsRequested, this, &Application::showOptions);
    connect(&state.wallpaper(), &WallpaperService::screensSettled, this, &Application::followPrimaryScreen);
    if (slideShow) {
        // Due pictures go to the open slide show instead of the desktop.
        state.wallpaper().setViewer(slideShow);
        slideShow->setCurrentRowSource([this] { return m_mainWindow.selectedRow(); });
        connect(slideShow, &SlideShowWindow::rowChosen, &mainWindow, &MainWindow::selectShownEntry);
        connect(slideShow, &SlideShowWindow::finished, this, [this](int row) {
            m_state.applyShownEntry(row);
            m_mainWindow.showViewerClosed();
        });
    }
    // The inactivity countdown starts again from its full length once the dialog is gone.
    if (options)
        connect(options, &OptionsDialog::closed, &state.inactivity(), &InactivityWatch::restartCountdown);

    // Missing placement keys keep the window's current placement.
    AppSettings defaults;
    defaults.placement = mainWindow.placement();
    defaults.placement.state = WindowShowState::Normal;
    mainWindow.showSettings(state.loadSettings(defaults));
    state.wallpaper().watchScreens();
}

Application::~Application()
{
    if (m_slideShow)
        m_state.wallpaper().setViewer(nullptr);
}

void Application::performRequest(InstanceRequest request)
{
    RotationScheduler& rotation = m_state.rotation();
    switch (request) {
    case InstanceRequest::Show:
        m_mainWindow.bringToFront();
        break;
    case InstanceRequest::Next:
        rotation.showNextNow();
        break;
    // As the tray's toggle does; asked for the state it is in already, the rotation keeps its running period.
    case InstanceRequest::Start:
    case InstanceRequest::Stop:
        if (rotation.isActive() != (request == InstanceRequest::Start))
            rotation.setActive(request == InstanceRequest::Start);
        break;
    case InstanceRequest::SlideShow:
        showSlideShow(true);
        break;
    }
}

void Application::saveAtSessionEnd()
{
    QString error;
    if (!m_state.saveSettings(m_mainWindow.placement(), m_mainWindow.panelWidth(), &error))
        std::fprintf(stderr, "quorvelle: %s\n", error.toUtf8().constData());
}

void Application::showAbout()
{
    m_about->SetFilename(m_context.exePath);
    m_about->openDialog();
}

void Application::showSlideShow(bool activate)
{
    if (m_slideShow) {
        // Showing an open viewer only brings it to the front; its show handling runs from hidden only.
        m_slideShow->show();
        m_slideShow->raise();
        m_slideShow->activateWindow();
    }
    if (activate)
        QApplication::setActiveWindow(m_slideShow && m_slideShow->isVisible() ? static_cast<QWidget*>(m_slideShow)
                                                                              : &m_mainWindow);
}

void Application::followPrimaryScreen()
{
    if (!m_slideShow)
        return;
    m_slideShow->FollowPrimaryScreen();
    // The viewer's move goes out before the picture is composed, which takes a while on a slow machine.
    WindowSystem::FlushRequests();
}

void Application::showOptions()
{
    OptionsDialog* form = m_options;
    if (!form)
        return;
    RotationScheduler& rotation = m_state.rotation();
    InactivityWatch& inactivity = m_state.inactivity();
    form->setRotationDelay(OptionsDialog::Milliseconds(rotation.periodMs()));
    form->setInactivityDelay(std::chrono::seconds(inactivity.delaySeconds()));
    form->setInactivityWatch(inactivity.isEnabled());
    if (form->runModal() != OptionsDialog::Ok)
        return;
    rotation.setPeriodMs(form->rotationDelay().count());
    inactivity.setDelaySeconds(int(form->inactivityDelay().count()));
    inactivity.setEnabled(form->inactivityWatch());
}
