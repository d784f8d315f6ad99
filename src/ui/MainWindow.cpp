/*
 * Builds the main window over a ProgramState that is either lent or owned, and carries it from
 * start to end. Both ways lead to setUp(), which takes the state's parts, creates and connects the
 * controls, limits the size and then starts up. From there move, resize and state events keep
 * savedPlacement current, while signals from the list, preview, splitter and inactivity watch lead
 * to the window's handlers. Closing saves the settings before it asks whether to quit, and the
 * destructor switches the inactivity watch off.
 */
#include "MainWindow.h"
#include "core/InactivityWatch.h"
#include "core/RotationScheduler.h"
#include "core/WallpaperPipeline.h"

#include "ErrorHandler.h"
#include "PictureListView.h"
#include "TrayIcon.h"
#include "controls/CountdownBar.h"
#include "controls/PreviewPanel.h"
#include "core/PictureList.h"
#include "core/ProgramState.h"
#include "platform/Paths.h"
#include "platform/UserPrompts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>

namespace {
constexpr int MinTrackWidth = 230;
constexpr int MinTrackHeight = 120;
} // namespace

// The state is lent here: setUp() keeps pointers to its parts, so it has to outlive the window.
MainWindow::MainWindow(const AppContext& context, ProgramState& state, QWidget* parent)
    : QMainWindow(parent), m_context(context)
{
    setUp(state);
}

MainWindow::MainWindow(const AppContext& context, QWidget* parent) : MainWindow(context, makeState(context), parent)
{}

// The state belongs to the window. The member is filled before the body runs, so setUp() can take
// pointers into it.
MainWindow::MainWindow(const AppContext& context, std::unique_ptr<ProgramState> ownState, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_ownState(std::move(ownState))
{
    setUp(*m_ownState);
}

// Runs before the window is constructed, so it works from the passed context alone. Both lambdas
// hold their own copy of the context, and the file name and the monitor layout are worked out at
// each call rather than once here.
std::unique_ptr<ProgramState> MainWindow::makeState(const AppContext& context)
{
    return std::make_unique<ProgramState>(
        *context.clock, context.inputActivity, context.wallpaper, [context] { return wallpaperFileName(context); },
        [context] { return currentMonitorLayout(context); });
}

void MainWindow::setUp(ProgramState& state)
{
    setWindowTitle(QStringLiteral("Quorvelle"));
    setObjectName(QStringLiteral("mainWindow"));
    // These pointers come before createControls(), which hands m_pictures to the list view and
    // connects to m_inactivityWatch.
    m_pictures = &state.pictures();
    m_rotation = &state.rotation();
    m_inactivityWatch = &state.inactivity();
    m_wallpaperPipeline = &state.pipeline();
    createControls();
    limitTrackSize();
    // The limits are already set, so this size is held within them: 391 x 243 lies above the 230 x
    // 120 minimum but shrinks on a smaller primary screen.
    resize(391, 243);
    startUp();
}

MainWindow::~MainWindow()
{
    shutDown();
}

QString MainWindow::instanceClassName(const QString& exePath)
{
    return Paths::BaseName(exePath) + QLatin1Char('!');
}

QString MainWindow::programFileName(const QString& extension) const
{
    return programFileName(m_context, extension);
}

// Without a files folder the name stands beside the executable, with its extension replaced. With
// one, folder, base name and extension are joined as they are, so the extension must bring its own
// dot: "/data", base name "quorvelle" and ".ini" give "/data/quorvelle.ini".
QString MainWindow::programFileName(const AppContext& context, const QString& extension)
{
    if (context.filesFolder.isEmpty())
        return Paths::ChangeFileExt(context.exePath, extension);
    return context.filesFolder + QLatin1Char('/') + Paths::BaseName(context.exePath) + extension;
}

QString MainWindow::settingsFileName() const
{
    return programFileName(QStringLiteral(".ini"));
}

QString MainWindow::mainSectionName() const
{
    return Paths::BaseName(m_context.exePath);
}

void MainWindow::createControls()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    toolBar = new QWidget(central);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setFixedHeight(29);
    countdownBar = new CountdownBar(toolBar);
    countdownBar->setObjectName(QStringLiteral("countdownBar"));
    // Fills the gap between two buttons of createToolBar(): the rotation button ends at 158 + 24 =
    // 182 and the options button starts at 182 + 79 = 261. The bar must exist before that call,
    // which moves it along with its neighbours.
    countdownBar->setGeometry(182, 2, 79, 21);
    countdownBar->SetProgressColor(clNavy);
    countdownBar->SetNegative(true);
    createToolBar();
    column->addWidget(toolBar);

    splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    listPane = new QWidget(splitter);
    listPane->setObjectName(QStringLiteral("listPane"));
    auto* panelLayout = new QHBoxLayout(listPane);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    pictureList = new PictureListView(listPane);
    pictureList->setObjectName(QStringLiteral("pictureList"));
    pictureList->setPictures(m_pictures);
    connect(pictureList, &PictureListView::filesDropped, this,
            [this](const QStringList& paths) { ErrorHandler::Guard(this, [&] { addDroppedFiles(paths); }); });
    connect(pictureList, &PictureListView::entryDropped, this, &MainWindow::moveDraggedEntries);
    connect(pictureList, &PictureListView::keyDown, this, &MainWindow::listKeyPressed);
    connect(pictureList, &PictureListView::userClicked, this, &MainWindow::previewSelectedEntry);
    connect(pictureList, &PictureListView::userDoubleClicked, this, &MainWindow::applySelectedEntry);
    panelLayout->addWidget(pictureList);
    previewPanel = new PreviewPanel(splitter);
    previewPanel->setObjectName(QStringLiteral("previewPanel"));
    // The window mostly rests hidden in the tray: the preview keeps no full-size picture meanwhile.
    previewPanel->SetReleaseWhileHidden(true);
    connect(previewPanel, &PreviewPanel::Change, this, &MainWindow::describePreviewedFile);
    splitter->addWidget(listPane);
    splitter->addWidget(previewPanel);
    // The list pane keeps its width when the window is resized; the preview takes the rest.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Follows the user's dragging of the handle. QSplitter does not emit this signal for
    // setSizes(), which is why setPanelWidth() stores the width itself.
    connect(splitter, &QSplitter::splitterMoved, this, [this] { m_panelWidth = splitter->sizes().value(0); });
    column->addWidget(splitter, 1);
    setCentralWidget(central);

    fileStatusBar = new QStatusBar(this);
    fileStatusBar->setObjectName(QStringLiteral("fileStatusBar"));
    // Fixed before createStatusPanels(), which reads the bar's height to size the panels.
    fileStatusBar->setFixedHeight(19);
    fileStatusBar->setSizeGripEnabled(false);
    createStatusPanels();
    setStatusBar(fileStatusBar);

    screenSettleTimer = new QTimer(this);
    screenSettleTimer->setObjectName(QStringLiteral("screenSettleTimer"));
    // Fires once for each start, so a further check of the screens needs the timer started again.
    screenSettleTimer->setSingleShot(true);
    connect(screenSettleTimer, &QTimer::timeout, this,
            [this] { ErrorHandler::Guard(this, [this] { applyIfScreensSettled(); }); });

    createTrayMenu();
    connectRotation();
    connect(m_inactivityWatch, &InactivityWatch::idle, this, &MainWindow::showSlideShow);
}

void MainWindow::startUp()
{
    // Comes before createTrayIcon(), which picks its picture from the state recorded here.
    showStateIcon(false);
    if (!m_context.trayIconDeferred) {
        createTrayIcon();
        // Qt on X11 gives the icon to a notification area that appears later. Elsewhere it can only go to a
        // StatusNotifierItem host present now; showing it without one would only set up Qt's X11 tray watch,
        // which cannot connect there and says so.
        if (QGuiApplication::platformName() == QLatin1String("xcb") || QSystemTrayIcon::isSystemTrayAvailable())
            m_trayIcon->show();
    }
    loadSettings();
    watchScreens();
}

// Called from the destructor's body, while the members are still alive. The tray icon may never
// have been made when its start was deferred. A lent state lives on after the window, so its watch
// is switched off here instead of going on reporting idleness.
void MainWindow::shutDown()
{
    if (m_trayIcon)
        m_trayIcon->hide();
    m_inactivityWatch->setEnabled(false);
    freeThumbnails();
}

void MainWindow::limitTrackSize()
{
    setMinimumSize(MinTrackWidth, MinTrackHeight);
    // Without a primary screen no maximum is set.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setMaximumSize(screen->size());
}

void MainWindow::setBounds(int left, int top, int width, int height)
{
    // resize() holds the size between the minimum and the maximum tracking sizes.
    move(left, top);
    resize(width, height);
}

// The state is recorded each time, the bounds just for a normal window. Minimized is tested first,
// so a maximized window that is minimized counts as Minimized. If a 391 x 243 window is maximized,
// a resize to 1920 x 1080 in that state leaves 391 x 243 stored.
void MainWindow::rememberPlacement()
{
    const Qt::WindowStates state = windowState();
    savedPlacement.state = state.testFlag(Qt::WindowMinimized)   ? WindowShowState::Minimized
                           : state.testFlag(Qt::WindowMaximized) ? WindowShowState::Maximized
                                                                 : WindowShowState::Normal;
    // The bounds are the normal window's: a minimized or maximized window keeps the last ones.
    if (savedPlacement.state != WindowShowState::Normal)
        return;
    // x() and y() include the window frame while width() and height() leave it out, the same
    // measures that move() and resize() take in setBounds().
    savedPlacement.top = y();
    savedPlacement.left = x();
    savedPlacement.width = width();
    savedPlacement.height = height();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    rememberPlacement();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    rememberPlacement();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A change of state need not bring a move or a resize, so it is recorded here as well.
    if (event->type() == QEvent::WindowStateChange)
        rememberPlacement();
}

int MainWindow::panelWidth() const
{
    return m_panelWidth;
}

// The preview gets what the list pane and the handle leave: in a splitter 391 wide with a 3 pixel
// handle, 185 leaves 203. A width larger than the splitter gives the preview 0 rather than a
// negative size. m_panelWidth keeps the requested value even if the splitter settles on another.
void MainWindow::setPanelWidth(int width)
{
    m_panelWidth = width;
    splitter->setSizes({width, qMax(0, splitter->width() - width - splitter->handleWidth())});
}

void MainWindow::previewFile(const QString& path)
{
    previewPanel->SetFilename(path);
}

void MainWindow::bringToFront()
{
    if (isMinimized()) {
        // Just the minimized flag is cleared, so a window that was maximized before comes back
        // maximized.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        return;
    }
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Nothing happens after the question unless it is answered "Oui"; an error in the save keeps the window.
    event->ignore();
    ErrorHandler::Guard(this, [&] { handleClose(event); });
}

// The settings are saved before the question, so they are written whatever the answer. If the save
// throws, the question is not asked and the event stays ignored.
void MainWindow::handleClose(QCloseEvent* event)
{
    saveSettings();
    const UserPrompts::Answer answer = m_context.prompts->Confirm(this, QStringLiteral("Confirmation"),
                                                                  QStringLiteral("Quitter le programme Quorvelle?"));
    switch (answer) {
    case UserPrompts::Answer::No:
        // "No" keeps the program running: the close event stays ignored and the window is merely
        // hidden, until showMainWindow() or bringToFront() shows it again.
        hide();
        break;
    case UserPrompts::Answer::Cancel:
        break;
    case UserPrompts::Answer::Yes:
        event->accept();
        Q_EMIT quitConfirmed();
        break;
    }
}

// Saves without the quit question. A std::exception from the save ends here as a line on stderr
// and does not reach the caller.
void MainWindow::saveAtSessionEnd()
{
    try {
        saveSettings();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvelle: %s\n", error.what());
    }
}
