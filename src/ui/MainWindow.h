#pragma once

#include "AppContext.h"
#include "core/AppSettings.h"
#include "platform/Clock.h"
#include "platform/InstanceRequest.h"
#include "platform/MonitorLayout.h"

#include <QImage>
#include <QMainWindow>

#include <memory>

class InactivityWatch;
class ProgramState;
class RotationScheduler;
class QAction;
class QLabel;
class QMenu;
class QPainter;
class TrayIcon;
class QToolButton;
class QSplitter;
class QStatusBar;
class QTimer;
class PictureList;
class PictureListView;
class CountdownBar;
class PreviewPanel;
class WallpaperPipeline;

// The main window: the picture list, the preview, the tool bar with the countdown and the status bar. It shows
// the program's state (ProgramState: the list, the rotation, the inactivity watch, the wallpaper pipeline) and
// drives it as the user asks; its methods are defined in MainWindow*.cpp by role (settings, rotation, list...).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // A window over the program's state, which outlives it.
    MainWindow(const AppContext& context, ProgramState& state, QWidget* parent = nullptr);
    // A window with a state of its own, made from the context: a window on its own, as tests and tools make it.
    explicit MainWindow(const AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The running copy's key: the executable's base name followed by "!". It also names the window class.
    static QString instanceClassName(const QString& exePath);
    // The settings file and the wallpaper bitmap: beside the executable, or in the folder the context names.
    QString programFileName(const QString& extension) const;
    static QString programFileName(const AppContext& context, const QString& extension);
    QString settingsFileName() const;
    QString mainSectionName() const;

    const AppContext& context() const { return m_context; }

    // A later start asked for the main window.
    void bringToFront();
    // Carries out what a start asked for on its command line (--show, --next, --start, --stop, --slideshow).
    void performRequest(InstanceRequest request);
    void loadSettings();
    void saveSettings();
    // The session is ending (or its manager asks for the data): the settings are saved as a close saves them,
    // and nothing is asked. A failed save cannot be shown any more; it is told on standard error.
    void saveAtSessionEnd();

    // The rotation: its state, period and countdown, and the entry it shows next.
    RotationScheduler& rotation() const { return *m_rotation; }
    void setRotationActive(bool value);
    void toggleRotation();
    void trayRotationToggled();

    // Tray icon and window commands.
    // Puts the icon in the notification area; made once, when the window is or when a tray comes later.
    void showTrayIcon();
    // The icon in the notification area; none until it is made.
    TrayIcon* trayIcon() const { return m_trayIcon; }
    void showMainWindow();
    void closeFromTray();
    // Asks for the About dialog, which describes the running executable.
    void showAbout();
    // Asks for the options dialog.
    void showOptions();
    // The state icon the tray and the application show (0 active, 1 inactive).
    bool stateIconShowsActive() const { return m_stateIconActive; }
    // The user's pictures, in order, with their thumbnails.
    PictureList& pictures() const { return *m_pictures; }
    // The picture list on screen. selectedRow is the selected entry in single selection (-1 when none) and the entry
    // with the focus in extended selection.
    int selectedRow() const;
    void selectRow(int row);
    static const QStringList PictureFilters;
    void addPictures();
    void deleteSelection();
    void listKeyPressed(int key);
    void moveDraggedEntries(int targetRow);
    void previewSelectedEntry();
    void applySelectedEntry();
    // The slide show stepped to an entry: it becomes the list's one selected entry.
    void selectShownEntry(int row);
    // The slide show closed on an entry: it becomes the wallpaper and the rotation's current entry, with a new
    // period; several entries may be selected again unless the rotation runs.
    void applyShownEntry(int row);
    // Files dropped from a file manager: the existing ones join the list, in order.
    void addDroppedFiles(const QStringList& paths);
    // Asks for a picture to become the wallpaper, or the slide show's picture while that is open.
    void applyWallpaper(const QString& path);
    // Composes the picture for the monitors, writes the file and installs it; false when nothing changed.
    bool installWallpaper(const QString& path);
    // The screen-sized bitmap beside the executable.
    QString wallpaperFileName() const;
    static QString wallpaperFileName(const AppContext& context);
    // The primary screen's size in physical pixels, as Qt reports it.
    static QSize screenSize();
    // The monitors now, from the context's source; without one, or when it cannot tell, the primary screen Qt
    // reports as the only monitor. The wallpaper file has the primary monitor's size.
    MonitorLayout currentMonitorLayout() const;
    static MonitorLayout currentMonitorLayout(const AppContext& context);
    // A state made from the context, as the program makes its own.
    static std::unique_ptr<ProgramState> makeState(const AppContext& context);
    // The screen or its monitors changed: the current wallpaper is applied again once the changes have stopped
    // for ScreenSettleMs, whether the rotation runs or not; the running period goes on.
    void noteScreenChange();
    // screenSettleTimer's tick: applies again when the last change is old enough, else waits for the rest.
    void applyIfScreensSettled();
    static constexpr int ScreenSettleMs = 400;
    // Asks for the full-screen viewer (brought to the front when it is open already).
    void showSlideShow();
    // Asks for the viewer as the active window, as the tray icon's double click does.
    void showSlideShowActive();

    // List drawing: frees every entry's thumbnail, first to last (the entries stay).
    void freeThumbnails();

    // Opens the viewer after a while without input anywhere on the desktop.
    InactivityWatch& inactivityWatch() const { return *m_inactivityWatch; }

    // Shared state, read and written by the roles of the window.
    WindowPlacement savedPlacement;

    // The list pane's width as the user left it.
    int panelWidth() const;
    void setPanelWidth(int width);
    // Shows the entry's picture in the preview.
    void previewFile(const QString& path);

    // Status bar (MainWindowStatusBar.cpp): the preview's file described in the panels, panel 0 drawn here.
    void describePreviewedFile();
    void drawStatusPanel(QPainter& canvas, int panel, const QRect& rect);
    void createStatusPanels();
    void layoutStatusPanels();

Q_SIGNALS:
    // The user answered "Oui" to the quit question: the program ends.
    void quitConfirmed();
    // The user or the inactivity watch asked for the slide show; activate: it becomes the active window.
    void slideShowRequested(bool activate);
    void optionsRequested();
    void aboutRequested();
    // The user asked for a picture to become the wallpaper (or the open slide show's picture); pictures the
    // rotation makes due go from the scheduler to the application directly.
    void wallpaperDue(const QString& path);
    // The screens settled after a change, before the wallpaper is applied again for them.
    void screensSettled();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The window's parts; each has an object name of the same spelling, by which tests and tools find it.
    QWidget* toolBar = nullptr;
    CountdownBar* countdownBar = nullptr;
    QWidget* listPane = nullptr;
    PictureListView* pictureList = nullptr;
    QSplitter* splitter = nullptr;
    PreviewPanel* previewPanel = nullptr;
    QStatusBar* fileStatusBar = nullptr;
    QList<QLabel*> statusPanels;
    QToolButton* slideShowButton = nullptr;
    QToolButton* optionsButton = nullptr;
    QToolButton* addPicturesButton = nullptr;
    QToolButton* deleteSelectionButton = nullptr;
    QToolButton* aboutButton = nullptr;
    QToolButton* rotationButton = nullptr;
    QMenu* trayMenu = nullptr;
    QAction* aboutAction = nullptr;
    QAction* showWindowAction = nullptr;
    QAction* optionsAction = nullptr;
    QAction* slideShowAction = nullptr;
    QAction* rotationAction = nullptr;
    QAction* quitAction = nullptr;
    QTimer* screenSettleTimer = nullptr;

    void startUp();
    void shutDown();
    void handleClose(QCloseEvent* event);
    void createControls();
    void limitTrackSize();
    void rememberPlacement();
    void setBounds(int left, int top, int width, int height);
    void createToolBar();
    void createTrayMenu();
    // The rotation's state, countdown and due pictures shown in the window.
    void connectRotation();
    void showRotationState(bool active);

    AppContext m_context;
    int m_panelWidth = 185;
    bool m_stateIconActive = false;
    // The rotation's state on the window, the application and the tray icon.
    void showStateIcon(bool active);
    // Makes the icon with its menu, once, without showing it.
    void createTrayIcon();
    TrayIcon* m_trayIcon = nullptr;
    InactivityWatch* m_inactivityWatch = nullptr;
    PictureList* m_pictures = nullptr;
    RotationScheduler* m_rotation = nullptr;
    // Follows Qt's screens: any change of theirs calls noteScreenChange().
    void watchScreens();
    // Composes, writes and installs the wallpaper, keeping its canvases between rotations.
    WallpaperPipeline* m_wallpaperPipeline = nullptr;
    // The state of a window made on its own; none when the program's state is given.
    std::unique_ptr<ProgramState> m_ownState;
    MainWindow(const AppContext& context, std::unique_ptr<ProgramState> ownState, QWidget* parent);
    // Takes the state's parts and makes the window over them.
    void setUp(ProgramState& state);
    // The picture the wallpaper shows, once this run has applied one.
    QString m_wallpaperPath;
    // When the screen last changed, while a new apply waits for the changes to stop.
    std::optional<Clock::TimePoint> m_screenChangedAt;
};
