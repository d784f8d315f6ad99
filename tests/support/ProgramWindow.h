#pragma once

#include "MainWindowParts.h"
#include "app/AppContext.h"
#include "app/Application.h"
#include "core/ProgramState.h"
#include "ui/MainWindow.h"
#include "ui/SlideShowWindow.h"
#include "ui/TrayIcon.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <memory>

// The state a ProgramWindow stands on, made before the window (a base, so that it is made first).
struct ProgramStateOfContext
{
    explicit ProgramStateOfContext(const AppContext& context) : programState(context.makeState()) {}
    std::unique_ptr<ProgramState> programState;
};

// The program's objects as the program makes them, for one test: the state made from the context, the main window
// over it, optionally the slide show and an options dialog, and the application linking them (which reads the
// settings and starts the rotation's tick). The window's commands are reached as the user reaches them: its
// buttons, its list's signals and keys; the state's parts and the application directly.
class ProgramWindow : private ProgramStateOfContext, public MainWindow
{
public:
    enum class Viewer
    {
        None,
        SlideShow
    };

    explicit ProgramWindow(const AppContext& context, Viewer viewer = Viewer::None, OptionsDialog* options = nullptr)
        : ProgramStateOfContext(context),
          MainWindow(*programState, *context.prompts,
                     context.trayIconDeferred ? TrayIconStart::WhenTrayAppears : TrayIconStart::WithWindow),
          m_viewer(viewer == Viewer::SlideShow ? std::make_unique<SlideShowWindow>(&programState->pictures())
                                               : nullptr),
          m_links(context, *programState, *this, m_viewer.get(), options)
    {}
    ~ProgramWindow() override = default;

    // The primary screen's size in physical pixels, as Qt reports it: the wallpaper's size with one monitor.
    static QSize screenSize()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->size() * screen->devicePixelRatio() : QSize();
    }

    ProgramState& state() const { return *programState; }
    PictureList& pictures() const { return programState->pictures(); }
    RotationScheduler& rotation() const { return programState->rotation(); }
    InactivityWatch& inactivityWatch() const { return programState->inactivity(); }
    WallpaperService& wallpaper() const { return programState->wallpaper(); }
    Application& links() { return m_links; }
    // The slide show, when the window was made with one.
    SlideShowWindow* viewer() const { return m_viewer.get(); }

    QString settingsFileName() const { return programState->files().settings; }
    QString mainSectionName() const { return programState->files().section; }
    QString wallpaperFileName() const { return programState->files().wallpaper; }
    // Saves as a close does, without the question; false with the message when the file cannot be written.
    bool saveSettings(QString* error = nullptr) { return programState->saveSettings(placement(), panelWidth(), error); }
    void setRotationActive(bool on) { rotation().setActive(on); }
    void performRequest(InstanceRequest request) { m_links.performRequest(request); }
    void saveAtSessionEnd() { m_links.saveAtSessionEnd(); }
    // A picture falls due: to the open slide show, else to the desktop.
    void applyWallpaper(const QString& path) { wallpaper().showOrInstall(path); }
    TrayIcon* trayIcon() const { return findChild<TrayIcon*>(); }
    QTimer* screenSettleTimer() const { return wallpaper().findChild<QTimer*>(QStringLiteral("screenSettleTimer")); }

    // The user's commands, by the window's parts.
    void addPictures() { parts(*this).addPicturesButton->click(); }
    void deleteSelection() { parts(*this).deleteSelectionButton->click(); }
    void showSlideShow() { parts(*this).slideShowButton->click(); }
    void showOptions() { parts(*this).optionsButton->click(); }
    void showAbout() { parts(*this).aboutButton->click(); }
    void listKeyPressed(int key) { Q_EMIT parts(*this).pictureList->keyDown(key); }
    void moveDraggedEntries(int targetRow) { Q_EMIT parts(*this).pictureList->entryDropped(targetRow); }
    void previewSelectedEntry() { Q_EMIT parts(*this).pictureList->userClicked(); }
    void applySelectedEntry() { Q_EMIT parts(*this).pictureList->userDoubleClicked(); }
    void addDroppedFiles(const QStringList& paths) { Q_EMIT parts(*this).pictureList->filesDropped(paths); }
    void previewFile(const QString& path) { parts(*this).previewPanel->SetFilename(path); }
    void freeThumbnails() { parts(*this).pictureList->freeThumbnails(); }
    // Selects an entry as a click on it does (-1 or a row outside the list: none current).
    void selectRow(int row)
    {
        PictureListView* list = parts(*this).pictureList;
        if (row < 0 || row >= pictures().count()) {
            list->setCurrentRow(-1);
            return;
        }
        list->setCurrentRow(row, list->selectionMode() == QAbstractItemView::SingleSelection
                                     ? QItemSelectionModel::ClearAndSelect
                                     : QItemSelectionModel::Select);
    }

private:
    std::unique_ptr<SlideShowWindow> m_viewer;
    Application m_links;
};
