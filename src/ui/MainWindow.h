#pragma once

#include "core/AppSettings.h"

#include <QMainWindow>

class CountdownBar;
class PictureListView;
class PreviewPanel;
class ProgramState;
class QAction;
class QLabel;
class QMenu;
class QPainter;
class QSplitter;
class QStatusBar;
class QToolButton;
class TrayIcon;
class UserPrompts;

// The main window: the picture list, the preview, the tool bar with the countdown and the status bar, and the tray
// icon with its menu. It shows the program's state (the list, the rotation, the inactivity watch) and forwards what
// the user asks to it, or by its signals to the application; the settings file keeps its placement. Its handlers
// are defined in MainWindow*.cpp by role (list, rotation, commands, status bar, placement).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // When the tray icon comes: with the window, or once showTrayIcon() says a notification area is there.
    enum class TrayIconStart
    {
        WithWindow,
        WhenTrayAppears
    };

    // A window over the program's state, which outlives it. The prompts ask the quit question and for files.
    MainWindow(ProgramState& state, UserPrompts& prompts, TrayIconStart trayIcon = TrayIconStart::WithWindow,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The settings read at start-up, shown: the window's placement, the list pane's width, the current entry
    // selected and previewed.
    void showSettings(const AppSettings& settings);
    // The placement and the list pane's width, as the settings file keeps them.
    WindowPlacement placement() const { return m_placement; }
    int panelWidth() const { return m_panelWidth; }
    // The state icon the tray and the application show: the rotation's (true: active).
    bool stateIconShowsActive() const { return m_stateIconActive; }
    // The entry the slide show starts from: the selected one in single selection (-1 when none), the one with the
    // focus in extended selection.
    int selectedRow() const;

public Q_SLOTS:
    // A later start asked for the main window.
    void bringToFront();
    // A notification area appeared: the icon goes there (made once).
    void showTrayIcon();
    // The slide show stepped to an entry: it becomes the list's one selected entry.
    void selectShownEntry(int row);
    // The slide show closed: several entries may be selected again unless the rotation runs.
    void showViewerClosed();

Q_SIGNALS:
    // The user answered "Oui" to the quit question: the program ends.
    void quitConfirmed();
    // The user or the inactivity watch asked for the slide show; activate: it becomes the active window.
    void slideShowRequested(bool activate);
    void optionsRequested();
    void aboutRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    // Tool bar, tray menu and tray icon.
    void addPictures();
    void deleteSelection();
    void showSlideShow();
    void showSlideShowActive();
    void showOptions();
    void showAbout();
    void showMainWindow();
    void closeFromTray();
    // The list.
    void addDroppedFiles(const QStringList& paths);
    void listKeyPressed(int key);
    void moveDraggedEntries(int targetRow);
    void previewSelectedEntry();
    void applySelectedEntry();
    // The rotation's state on the shared action, the icons and the list's selection.
    void showRotationState(bool active);
    // A due picture is previewed and its entry selected.
    void showDuePicture(int row, const QString& path);
    // The preview's file described in the status bar's panels.
    void describePreviewedFile();

private:
    void createControls();
    void createToolBar();
    void createTrayMenu();
    // Makes the icon with its menu, once, without showing it.
    void createTrayIcon();
    void createStatusPanels();
    void layoutStatusPanels();
    // Panel 0: the file's small icon and its name.
    void drawStatusPanel(QPainter& canvas, int panel, const QRect& rect);
    void connectRotation();
    void limitTrackSize();
    void rememberPlacement();
    void setBounds(int left, int top, int width, int height);
    void setPanelWidth(int width);
    void selectRow(int row);
    void previewFile(const QString& path);
    // The rotation's state on the window, the application and the tray icon.
    void showStateIcon(bool active);
    void handleClose(QCloseEvent* event);

    ProgramState& m_state;
    UserPrompts& m_prompts;
    const TrayIconStart m_trayIconStart;
    // The normal window's last bounds and its last state.
    WindowPlacement m_placement;
    int m_panelWidth = 185;
    bool m_stateIconActive = false;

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
    // Shows the rotationAction: one checkable action for the tool bar and the tray menu.
    QToolButton* rotationButton = nullptr;
    QMenu* trayMenu = nullptr;
    QAction* aboutAction = nullptr;
    QAction* showWindowAction = nullptr;
    QAction* optionsAction = nullptr;
    QAction* slideShowAction = nullptr;
    QAction* rotationAction = nullptr;
    QAction* quitAction = nullptr;
    TrayIcon* m_trayIcon = nullptr;
};
