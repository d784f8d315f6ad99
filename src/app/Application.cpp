#include "Application.h"

#include "controls/TimeOfDayEdit.h"
#include "core/InactivityWatch.h"
#include "core/RotationScheduler.h"
#include "platform/WindowSystem.h"
#include "ui/AboutDialog.h"
#include "ui/ErrorHandler.h"
#include "ui/MainWindow.h"
#include "ui/OptionsDialog.h"
#include "ui/SlideShowWindow.h"

#include <QApplication>
#include <QCheckBox>

#include <cmath>

namespace {
// Milliseconds and seconds to days, as extended-precision constants.
constexpr long double DaysPerMs = 1.0L / 86400000.0L;
constexpr long double DaysPerSecond = 1.0L / 86400.0L;
} // namespace

Application::Application(MainWindow& mainWindow, SlideShowWindow* slideShow, OptionsDialog* options, QObject* parent)
    : QObject(parent), m_mainWindow(mainWindow), m_slideShow(slideShow), m_options(options),
      m_about(std::make_unique<AboutDialog>(&mainWindow))
{
    connect(&mainWindow, &MainWindow::aboutRequested, this, &Application::showAbout);
    connect(&mainWindow, &MainWindow::slideShowRequested, this, &Application::showSlideShow);
    connect(&mainWindow, &MainWindow::optionsRequested, this, &Application::showOptions);
    connect(&mainWindow, &MainWindow::wallpaperDue, this, &Application::showOrInstall);
    connect(&mainWindow.rotation(), &RotationScheduler::pictureDue, this, [this](int, const QString& path) {
        ErrorHandler::Guard(&m_mainWindow, [this, &path] { showOrInstall(path); });
    });
    connect(&mainWindow, &MainWindow::screensSettled, this, &Application::followPrimaryScreen);
    if (slideShow) {
        slideShow->setCurrentRowSource([this] { return m_mainWindow.selectedRow(); });
        connect(slideShow, &SlideShowWindow::rowChosen, &mainWindow, &MainWindow::selectShownEntry);
        connect(slideShow, &SlideShowWindow::finished, &mainWindow, [this](int row) {
            ErrorHandler::Guard(&m_mainWindow, [this, row] { m_mainWindow.applyShownEntry(row); });
        });
    }
    // The inactivity countdown starts again from its full length once the dialog is gone.
    if (options)
        connect(options, &OptionsDialog::closed, &mainWindow.inactivityWatch(), &InactivityWatch::restartCountdown);
}

Application::~Application() = default;

void Application::showAbout()
{
    m_about->SetFilename(m_mainWindow.context().exePath);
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

void Application::showOrInstall(const QString& path)
{
    if (!m_slideShow)
        return;
    if (m_slideShow->isVisible()) {
        m_slideShow->showPicture(path);
        return;
    }
    m_mainWindow.installWallpaper(path);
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
    RotationScheduler& rotation = m_mainWindow.rotation();
    InactivityWatch& inactivity = m_mainWindow.inactivityWatch();
    form->rotationDelayEdit->SetTime(TDateTime(rotation.periodMs() * DaysPerMs));
    form->inactivityDelayEdit->SetTime(TDateTime(inactivity.delaySeconds() * DaysPerSecond));
    form->inactivityCheck->setChecked(inactivity.isEnabled());
    if (form->runModal() != OptionsDialog::Ok)
        return;
    // The rotation delay comes back unrounded: the time of day in milliseconds, in extended precision.
    const long double t = form->rotationDelayEdit->DateTime();
    rotation.setPeriodMs(double((t - truncl(t)) * 24 * 60 * 60 * 1000));
    // The inactivity delay is rounded to the nearest second, ties to even.
    const long double u = form->inactivityDelayEdit->DateTime();
    inactivity.setDelaySeconds(int(std::nearbyint((u - truncl(u)) * 24 * 60 * 60)));
    inactivity.setEnabled(form->inactivityCheck->isChecked());
}
