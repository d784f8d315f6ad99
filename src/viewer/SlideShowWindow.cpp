/*
 * Runs a full-screen viewer tied directly to the main window and its picture list. Opening loads
 * the selected entry's text into the panel as a file name, starts the cursor timer, blanks the
 * cursor and inhibits the screen saver. Navigation keys select another row in the main window, so
 * the list itself holds the position; other keys, clicks and quick mouse jumps go through close(),
 * whose close event runs handleClose. Closing applies the selected entry and settles the list's
 * selection mode, while phase tells observers whether the viewer is open or closing.
 */
#include "SlideShowWindow.h"

#include "app/MainWindow.h"
#include "core/RotationScheduler.h"
#include "listview/ImageListBox.h"
#include "platform/ScreenSaverInhibitor.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int IdleTickMs = 500;
// Ticks of rest after which the cursor hides again (about 3 s).
constexpr int IdleTicksBeforeHiding = 5;
// A jump of more than this many pixels to the left or upwards between two reports closes the viewer.
constexpr int JumpLimit = 5;
} // namespace

// The main window is not owned and may be null: the viewer then opens and closes but has nothing
// to step through. Otherwise it must still be alive whenever the viewer opens, takes a key or
// closes.
SlideShowWindow::SlideShowWindow(MainWindow* mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("slideShowWindow"));
    setWindowTitle(QStringLiteral("Visu"));
    setGeometry(440, 139, 383, 403);
    setFocusPolicy(Qt::StrongFocus);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    cursorTimer = new QTimer(this);
    cursorTimer->setInterval(IdleTickMs);
    connect(cursorTimer, &QTimer::timeout, this, &SlideShowWindow::cursorTick);

    slidePanel = new SlidePanel(this);
    slidePanel->setObjectName(QStringLiteral("slidePanel"));
    slidePanel->SetMarge(0);
    slidePanel->SetSelected(false);
    slidePanel->SetTextVisible(false);
    slidePanel->SetbevelOuterWidth(0);
    QFont font = slidePanel->Font();
    font.setPixelSize(11);
    slidePanel->SetFont(font);
    slidePanel->SetFontColor(clWindowText);
    slidePanel->SetColor(clBlack);
    connect(slidePanel, &SlidePanel::mouseMoved, this, &SlideShowWindow::panelMouseMoved);
    connect(slidePanel, &SlidePanel::clicked, this, &SlideShowWindow::panelClicked);
    auto* layout = new QVBoxLayout(this);
    // Moves and clicks are reported by the panel, so a margin would be a strip where neither is
    // noticed.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slidePanel);

    m_desktopInhibitor = CreateScreenSaverInhibitor();
    m_inhibitor = m_desktopInhibitor.get();
}

SlideShowWindow::~SlideShowWindow()
{
    // Covers destruction without a close event; after a normal close the cursor is already back
    // and this does nothing.
    ShowCursor();
    m_inhibitor->UnInhibit();
}

void SlideShowWindow::SetScreenSaverInhibitor(ScreenSaverInhibitor* inhibitor)
{
    m_inhibitor = inhibitor ? inhibitor : m_desktopInhibitor.get();
}

void SlideShowWindow::setVisible(bool visible)
{
    // A repeated show() of an open viewer skips this and leaves its geometry alone.
    if (visible && !isVisible()) {
        // A geometry change drops the full-screen state, so the state is set after it.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            setGeometry(screen->geometry());
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
    QWidget::setVisible(visible);
}

void SlideShowWindow::FollowPrimaryScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!isVisible() || !screen || geometry() == screen->geometry())
        return;
    // The full-screen state is lifted so that the window can take the new geometry, then asked for
    // again.
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    setGeometry(screen->geometry());
    setWindowState(windowState() | Qt::WindowFullScreen);
}

void SlideShowWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system (a restore); only a show from hidden opens the viewer.
    if (!event->spontaneous())
        handleShow();
}

void SlideShowWindow::closeEvent(QCloseEvent* event)
{
    handleClose();
    event->accept();
}

void SlideShowWindow::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeated presses come here too, so a held arrow key keeps stepping.
    handleKey(event->key());
}

bool SlideShowWindow::focusNextPrevChild(bool next)
{
    Q_UNUSED(next)
    return false;
}

void SlideShowWindow::HideCursor()
{
    if (m_cursorHidden)
        return;
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    m_cursorHidden = true;
}

void SlideShowWindow::ShowCursor()
{
    if (!m_cursorHidden)
        return;
    // Pops one level of the application's cursor stack; without the test above, an unmatched call
    // could remove an override set elsewhere.
    QGuiApplication::restoreOverrideCursor();
    m_cursorHidden = false;
}

void SlideShowWindow::handleShow()
{
    // After a close phase stays Closing, even once the window is hidden, until this line runs
    // again.
    phase = Phase::Open;
    m_idleTicks = 0;
    m_lastX = 0;
    m_lastY = 0;
    if (m_mainWindow) {
        const int current = m_mainWindow->selectedRow();
        // With nothing selected the panel keeps the file name it had before.
        if (m_mainWindow->pictureList->count() > 0 && current >= 0)
            slidePanel->SetFilename(m_mainWindow->pictureList->item(current)->text());
    }
    cursorTimer->start();
    HideCursor();
    m_inhibitor->Inhibit(QStringLiteral("Quorvelle"), QStringLiteral("Diaporama plein écran"));
}

void SlideShowWindow::handleKey(int key)
{
    const int i = m_mainWindow ? m_mainWindow->selectedRow() : -1;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_Up:
        ShowItem(i - 1);
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
        ShowItem(i + 1);
        break;
    case Qt::Key_End:
        // An empty list gives -1 here, as a null main window does; ShowItem returns in both cases
        // before using it.
        ShowItem(m_mainWindow ? m_mainWindow->pictureList->count() - 1 : -1);
        break;
    case Qt::Key_Home:
        ShowItem(0);
        break;
    default:
        close();
        break;
    }
}

void SlideShowWindow::ShowItem(int index)
{
    if (!m_mainWindow)
        return;
    ImageListBox* list = m_mainWindow->pictureList;
    const int count = list->count();
    if (count == 0)
        return;
    // With 3 entries, 3 wraps to 0 and -1 to 2, so item(index) below gets a row from 0 to 2.
    if (index > count - 1)
        index = 0;
    if (index < 0)
        index = count - 1;
    // Single selection, so that the entry shown is the list's one selected entry.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // handleKey asks for the selected row afresh at each key, so without this a second Down would
    // land on the same entry again.
    m_mainWindow->selectRow(index);
    slidePanel->SetFilename(list->item(index)->text());
}

void SlideShowWindow::cursorTick()
{
    ++m_idleTicks;
    // While the cursor is hidden the count simply runs on; the next move report clears it before
    // showing the cursor, so a full rest follows.
    if (m_idleTicks > IdleTicksBeforeHiding && !m_cursorHidden) {
        HideCursor();
        m_idleTicks = 0;
    }
}

void SlideShowWindow::panelMouseMoved(QObject* Sender, int X, int Y)
{
    Q_UNUSED(Sender)
    m_idleTicks = 0;
    ShowCursor();
    if (m_lastX + m_lastY == 0) {
        m_lastX = X;
        m_lastY = Y;
        return;
    }
    // Signed differences: only a quick move to the left or upwards closes.
    if (m_lastX - X > JumpLimit || m_lastY - Y > JumpLimit) {
        close();
        return;
    }
    // Each report is measured against the one before, so a slow drift of 3 pixels at a time never
    // closes the viewer, however far it goes.
    m_lastX = X;
    m_lastY = Y;
}

void SlideShowWindow::panelClicked()
{
    close();
}

void SlideShowWindow::handleClose()
{
    cursorTimer->stop();
    ShowCursor();
    // Closing from here on: the composer installs the picture applied below instead of showing it again.
    phase = Phase::Closing;
    if (m_mainWindow) {
        m_mainWindow->applySelectedEntry();
        // The mode is worked out from the rotation rather than restored, so it ends the same
        // whether or not ShowItem had switched it to single selection.
        m_mainWindow->pictureList->setSelectionMode(m_mainWindow->rotation().isActive()
                                                        ? QAbstractItemView::SingleSelection
                                                        : QAbstractItemView::ExtendedSelection);
    }
    m_inhibitor->UnInhibit();
}
