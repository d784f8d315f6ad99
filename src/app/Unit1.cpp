/*
 * Builds the main window (toolbar, picture list beside a preview, status bar, tray icon) and
 * connects its parts. Construction has a fixed order: the controls and helper objects come first,
 * then the size limits, then the settings, and only then do the rotation ticks start. Move, resize
 * and state events all lead to RememberPlacement, which keeps the last normal bounds in
 * SavedPlacement. Closing saves the settings, then asks whether to quit, hide or stay. When
 * InactivityWatch reports idle, the viewer is shown.
 */
#include "Unit1.h"
#include "core/InactivityWatch.h"
#include "core/RotationScheduler.h"

#include "ErrorHandler.h"
#include "TrayIcon.h"
#include "controls/ChronoBar.h"
#include "controls/Vignette.h"
#include "dialogs/APropos.h"
#include "dialogs/OptionsDialog.h"
#include "listview/ImageListBox.h"
#include "platform/Paths.h"
#include "platform/UserPrompts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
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

// CreateControls must run first, since FormCreate uses the rotation scheduler and other objects it
// makes. The limits precede resize(), so the starting size is already held between them.
TForm1::TForm1(const AppContext& context, QWidget* parent) : QMainWindow(parent), m_context(context)
{
    setWindowTitle(QStringLiteral("Quorvelle"));
    setObjectName(QStringLiteral("Form1"));
    CreateControls();
    LimitTrackSize();
    resize(391, 243);
    FormCreate();
}

TForm1::~TForm1()
{
    FormDestroy();
}

QString TForm1::InstanceClassName(const QString& exePath)
{
    return Paths::BaseName(exePath) + QLatin1Char('!');
}

// The extension carries its own dot. With filesFolder empty the file sits beside the executable;
// with "/home/ana/cfg" and ".ini" the result is "/home/ana/cfg/", the executable's base name, then
// ".ini".
QString TForm1::ProgramFileName(const QString& extension) const
{
    if (m_context.filesFolder.isEmpty())
        return Paths::ChangeFileExt(m_context.exePath, extension);
    return m_context.filesFolder + QLatin1Char('/') + Paths::BaseName(m_context.exePath) + extension;
}

QString TForm1::SettingsFileName() const
{
    return ProgramFileName(QStringLiteral(".ini"));
}

QString TForm1::MainSectionName() const
{
    return Paths::BaseName(m_context.exePath);
}

// Both pointers are stored as given, and options may be null, in which case nothing is connected.
// Each call with a dialog adds a connection, so a second call with the same one would restart the
// countdown twice per close.
void TForm1::AttachForms(TForm2* viewer, OptionsDialog* options)
{
    m_form2 = viewer;
    m_optionsDialog = options;
    // The inactivity countdown starts again from its full length once the dialog is gone.
    if (options)
        connect(options, &OptionsDialog::closed, m_inactivityWatch, &InactivityWatch::restartCountdown);
}

void TForm1::CreateControls()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    ToolBar1 = new QWidget(central);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(29);
    ChronoBar1 = new TChronoBar(ToolBar1);
    ChronoBar1->setObjectName(QStringLiteral("ChronoBar1"));
    ChronoBar1->setGeometry(182, 2, 79, 21);
    ChronoBar1->SetProgressColor(clNavy);
    ChronoBar1->SetNegative(true);
    CreateToolBar();
    column->addWidget(ToolBar1);

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    ListBox1 = new ImageListBox(Panel1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Qt does not support exceptions that escape a slot, so the work on dropped files runs inside
    // the guard.
    connect(ListBox1, &ImageListBox::filesDropped, this,
            [this](const QStringList& paths) { ErrorHandler::Guard(this, [&] { AddDroppedFiles(paths); }); });
    connect(ListBox1, &ImageListBox::entryDropped, this, &TForm1::ListBox1DragDrop);
    connect(ListBox1, &ImageListBox::keyDown, this, &TForm1::ListBox1KeyDown);
    connect(ListBox1, &ImageListBox::userClicked, this, &TForm1::ListBox1Click);
    connect(ListBox1, &ImageListBox::userDoubleClicked, this, &TForm1::ListBox1DblClick);
    panelLayout->addWidget(ListBox1);
    Vignette1 = new TVignette(Splitter1);
    Vignette1->setObjectName(QStringLiteral("Vignette1"));
    // The window mostly rests hidden in the tray: the preview keeps no full-size picture meanwhile.
    Vignette1->SetReleaseWhileHidden(true);
    connect(Vignette1, &TVignette::Change, this, &TForm1::Vignette1Change);
    // The order of these two calls fixes the indexes: 0 is the list pane and 1 the preview. The
    // stretch factors, the sizes().value(0) below and SetPanelWidth all rely on it.
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Vignette1);
    // The list pane keeps its width when the window is resized; the preview takes the rest.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // Dragging the handle updates the remembered width; setSizes() does not send this signal, so
    // SetPanelWidth stores its value itself.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { m_panelWidth = Splitter1->sizes().value(0); });
    column->addWidget(Splitter1, 1);
    setCentralWidget(central);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);
    CreateStatusPanels();
    setStatusBar(StatusBar1);

    // The scheduler takes the list's model by reference, so ListBox1 must exist by now.
    m_rotation = new RotationScheduler(*m_context.clock, *ListBox1->model(), this);
    m_inactivityWatch = new InactivityWatch(m_context.inputActivity, this);
    screenSettleTimer = new QTimer(this);
    // One start gives at most one timeout, and starting it again while it runs postpones that
    // timeout, so a series of restarts ends in a single call.
    screenSettleTimer->setSingleShot(true);
    connect(screenSettleTimer, &QTimer::timeout, this,
            [this] { ErrorHandler::Guard(this, [this] { applyIfScreensSettled(); }); });

    CreateTrayMenu();
    ConnectRotation();
    connect(m_inactivityWatch, &InactivityWatch::idle, this, &TForm1::ShowViewer);
    APropos1 = new TAPropos(this);
}

void TForm1::FormCreate()
{
    SetTrayIcon(1);
    if (!m_context.trayIconDeferred) {
        CreateTrayIcon();
        // Qt on X11 gives the icon to a notification area that appears later. Elsewhere it can only go to a
        // StatusNotifierItem host present now; showing it without one would only set up Qt's X11 tray watch,
        // which cannot connect there and says so.
        if (QGuiApplication::platformName() == QLatin1String("xcb") || QSystemTrayIcon::isSystemTrayAvailable())
            m_trayIcon->show();
    }
    // Settings are loaded before ticking starts, so that no tick runs ahead of them.
    LoadSettings();
    m_rotation->startTicking();
    WatchScreens();
}

// Called from the destructor's body, while the child objects still exist. The tray icon is tested
// because FormCreate does not create it when trayIconDeferred is set.
void TForm1::FormDestroy()
{
    if (m_trayIcon)
        m_trayIcon->hide();
    m_inactivityWatch->setEnabled(false);
    FreeThumbnails();
}

void TForm1::LimitTrackSize()
{
    // The upper limit is the primary screen's size at this moment; without a screen, no maximum is
    // set here.
    setMinimumSize(MinTrackWidth, MinTrackHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setMaximumSize(screen->size());
}

void TForm1::SetBounds(int left, int top, int width, int height)
{
    // resize() holds the size between the minimum and the maximum tracking sizes.
    move(left, top);
    resize(width, height);
}

void TForm1::RememberPlacement()
{
    const Qt::WindowStates state = windowState();
    // Minimized is tested first because a window can carry both flags: one minimized from the
    // maximized state is recorded as Minimized.
    SavedPlacement.state = state.testFlag(Qt::WindowMinimized)   ? WindowShowState::Minimized
                           : state.testFlag(Qt::WindowMaximized) ? WindowShowState::Maximized
                                                                 : WindowShowState::Normal;
    // The bounds are the normal window's: a minimized or maximized window keeps the last ones.
    if (SavedPlacement.state != WindowShowState::Normal)
        return;
    // x() and y() include the window frame while width() and height() leave it out, which matches
    // what move() and resize() expect in SetBounds.
    SavedPlacement.top = y();
    SavedPlacement.left = x();
    SavedPlacement.width = width();
    SavedPlacement.height = height();
}

void TForm1::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    RememberPlacement();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    RememberPlacement();
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        RememberPlacement();
}

int TForm1::PanelWidth() const
{
    return m_panelWidth;
}

void TForm1::SetPanelWidth(int width)
{
    m_panelWidth = width;
    // The preview gets what the list and the handle leave: 391 wide with a list of 120 and a
    // handle of 3 gives 268. If the list asks for more than there is, the remainder is held at 0
    // instead of going negative.
    Splitter1->setSizes({width, qMax(0, Splitter1->width() - width - Splitter1->handleWidth())});
}

void TForm1::PreviewFile(const QString& path)
{
    Vignette1->SetFilename(path);
}

void TForm1::WMRestoreApp()
{
    if (isMinimized()) {
        // Clearing just this flag keeps a maximized window maximized when it comes back.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        return;
    }
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Nothing happens after the question unless it is answered "Oui"; an error in the save keeps the window.
    event->ignore();
    ErrorHandler::Guard(this, [&] { FormClose(event); });
}

void TForm1::FormClose(QCloseEvent* event)
{
    // Saving comes before the question, so the settings are written whatever the answer, and an
    // exception here means the question is never asked.
    SaveSettings();
    const UserPrompts::Answer answer = m_context.prompts->Confirm(this, QStringLiteral("Confirmation"),
                                                                  QStringLiteral("Quitter le programme Quorvelle?"));
    switch (answer) {
    case UserPrompts::Answer::No:
        // The close event stays ignored, so "No" hides the window and the program keeps running;
        // "Cancel" leaves it on screen.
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

// Unlike closeEvent, this asks nothing and shows no message: a std::exception from the save goes
// to stderr and the caller carries on.
void TForm1::saveAtSessionEnd()
{
    try {
        SaveSettings();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvelle: %s\n", error.what());
    }
}
