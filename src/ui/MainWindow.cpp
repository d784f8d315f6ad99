#include "MainWindow.h"

#include "ErrorHandler.h"
#include "PictureListView.h"
#include "TrayIcon.h"
#include "controls/CountdownBar.h"
#include "controls/PreviewPanel.h"
#include "core/ProgramState.h"
#include "platform/UserPrompts.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {
constexpr int MinTrackWidth = 230;
constexpr int MinTrackHeight = 120;
} // namespace

MainWindow::MainWindow(ProgramState& state, UserPrompts& prompts, TrayIconStart trayIcon, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_prompts(prompts), m_trayIconStart(trayIcon)
{
    setWindowTitle(QStringLiteral("Quorvelle"));
    setObjectName(QStringLiteral("mainWindow"));
    createControls();
    limitTrackSize();
    resize(391, 243);
    showStateIcon(false);
    if (m_trayIconStart == TrayIconStart::WithWindow) {
        createTrayIcon();
        // Qt on X11 gives the icon to a notification area that appears later. Elsewhere it can only go to a
        // StatusNotifierItem host present now; showing it without one would only set up Qt's X11 tray watch,
        // which cannot connect there and says so.
        if (QGuiApplication::platformName() == QLatin1String("xcb") || QSystemTrayIcon::isSystemTrayAvailable())
            m_trayIcon->show();
    }
}

MainWindow::~MainWindow()
{
    if (m_trayIcon)
        m_trayIcon->hide();
    // The thumbnails go with the window that drew them; the entries stay.
    pictureList->freeThumbnails();
}

void MainWindow::createControls()
{
    // The tray menu first: the tool bar's rotation button shows its rotation entry.
    createTrayMenu();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    toolBar = new QWidget(central);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setFixedHeight(29);
    countdownBar = new CountdownBar(toolBar);
    countdownBar->setObjectName(QStringLiteral("countdownBar"));
    countdownBar->setGeometry(182, 2, 79, 21);
    countdownBar->SetProgressColor(Qt::darkBlue);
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
    pictureList->setPictures(&m_state.pictures());
    connect(pictureList, &PictureListView::filesDropped, this, &MainWindow::addDroppedFiles);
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
    connect(splitter, &QSplitter::splitterMoved, this, [this] { m_panelWidth = splitter->sizes().value(0); });
    column->addWidget(splitter, 1);
    setCentralWidget(central);

    fileStatusBar = new QStatusBar(this);
    fileStatusBar->setObjectName(QStringLiteral("fileStatusBar"));
    fileStatusBar->setFixedHeight(19);
    fileStatusBar->setSizeGripEnabled(false);
    createStatusPanels();
    setStatusBar(fileStatusBar);

    connectRotation();
    connect(&m_state.inactivity(), &InactivityWatch::idle, this, &MainWindow::showSlideShow);
}

void MainWindow::limitTrackSize()
{
    setMinimumSize(MinTrackWidth, MinTrackHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setMaximumSize(screen->size());
}

void MainWindow::setBounds(int left, int top, int width, int height)
{
    // resize() holds the size between the minimum and the maximum tracking sizes.
    move(left, top);
    resize(width, height);
}

void MainWindow::rememberPlacement()
{
    const Qt::WindowStates state = windowState();
    m_placement.state = state.testFlag(Qt::WindowMinimized)   ? WindowShowState::Minimized
                        : state.testFlag(Qt::WindowMaximized) ? WindowShowState::Maximized
                                                              : WindowShowState::Normal;
    // The bounds are the normal window's: a minimized or maximized window keeps the last ones.
    if (m_placement.state != WindowShowState::Normal)
        return;
    m_placement.top = y();
    m_placement.left = x();
    m_placement.width = width();
    m_placement.height = height();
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
    if (event->type() == QEvent::WindowStateChange)
        rememberPlacement();
}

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
    // Nothing happens after the question unless it is answered "Oui"; a failed save keeps the window.
    event->ignore();
    handleClose(event);
}

void MainWindow::handleClose(QCloseEvent* event)
{
    QString error;
    if (!m_state.saveSettings(m_placement, m_panelWidth, &error)) {
        m_prompts.ShowError(this, ErrorHandler::Caption, ErrorHandler::BoxText(error));
        return;
    }
    const UserPrompts::Answer answer =
        m_prompts.Confirm(this, QStringLiteral("Confirmation"), QStringLiteral("Quitter le programme Quorvelle?"));
    switch (answer) {
    case UserPrompts::Answer::No:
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
