#pragma once

#include <QObject>

#include <memory>

class AboutDialog;
class MainWindow;
class OptionsDialog;
class SlideShowWindow;

// Links the program's windows, none of which knows another: the main window asks for the slide show and the
// options through its signals; the slide show tells the entries the user chose; a picture that falls due goes to
// the open slide show, else becomes the wallpaper. The windows are made before and outlive it. Without a slide
// show (while the windows are still being made) a due picture goes nowhere.
class Application : public QObject
{
    Q_OBJECT

public:
    Application(MainWindow& mainWindow, SlideShowWindow* slideShow, OptionsDialog* options, QObject* parent = nullptr);
    ~Application() override;

    // Shows the slide show, or brings it to the front when it is open; activate: it becomes the active window
    // (the main window does when the slide show cannot show).
    void showSlideShow(bool activate);
    // Runs the options dialog over the rotation's period and the inactivity watch; an "Ok" stores what it shows.
    void showOptions();
    // The About dialog describes the running executable.
    void showAbout();
    AboutDialog& aboutDialog() const { return *m_about; }
    // The open slide show shows the picture; else it becomes the wallpaper.
    void showOrInstall(const QString& path);
    // An open slide show moves onto the primary screen as it is now, before the wallpaper is applied again.
    void followPrimaryScreen();

private:
    MainWindow& m_mainWindow;
    SlideShowWindow* m_slideShow;
    OptionsDialog* m_options;
    std::unique_ptr<AboutDialog> m_about;
};
