/*
 * Runs a full-screen viewer over a list model that it reads but does not own. A navigation key
 * ends in ShowItem, which announces the new row and loads its path into the panel; other keys,
 * clicks and quick mouse jumps end in close(), whose close event runs handleClose. The viewer
 * keeps no row of its own: each step starts from what the row callback answers, so whoever handles
 * rowChosen has to move the list's current entry. handleShow starts the timer, blanks the cursor
 * and inhibits the screen saver, and handleClose undoes all three.
 */
#include "SlideShowWindow.h"

#include "platform/ScreenSaverInhibitor.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The first tick to pass the limit below is the sixth, so the rest lasts 6 x 500 ms = 3 s.
constexpr int IdleTickMs = 500;
// Ticks of rest after which the cursor hides again (about 3 s).
constexpr int IdleTicksBeforeHiding = 5;
// A jump of more than this many pixels to the left or upwards between two reports closes the viewer.
constexpr int JumpLimit = 5;
} // namespace

SlideShowWindow::SlideShowWindow(const QAbstractItemModel* pictures, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_pictures(pictures)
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
    slidePanel->SetColor(Qt::black);
    connect(slidePanel, &SlidePanel::mouseMoved, this, &SlideShowWindow::panelMouseMoved);
    connect(slidePanel, &SlidePanel::clicked, this, &SlideShowWindow::panelClicked);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slidePanel);

    m_desktopInhibitor = CreateScreenSaverInhibitor();
    m_inhibitor = m_desktopInhibitor.get();
}

SlideShowWindow::~SlideShowWindow()
{
    // The override cursor belongs to the whole application, so destroying an open viewer without
    // this would leave the pointer blank in the other windows too.
    ShowCursor();
    // An inhibitor set from outside is still called here, so it must outlive the window.
    m_inhibitor->UnInhibit();
}

void SlideShowWindow::SetScreenSaverInhibitor(ScreenSaverInhibitor* inhibitor)
{
    // Inhibit and UnInhibit go to whichever inhibitor is set at that moment, so a swap belongs
    // while the viewer is closed.
    m_inhibitor = inhibitor ? inhibitor : m_desktopInhibitor.get();
}

void SlideShowWindow::setVisible(bool visible)
{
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
    // A hidden viewer needs no move: setVisible places it at the next show.
    if (!isVisible() || !screen || geometry() == screen->geometry())
        return;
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
    // Reached through close(). A plain hide() sends no close event and would leave the timer
    // running, the cursor blank and the screen saver inhibited.
    handleClose();
    event->accept();
}

void SlideShowWindow::keyPressEvent(QKeyEvent* event)
{
    handleKey(event->key());
}

bool SlideShowWindow::focusNextPrevChild(bool next)
{
    // On false Qt hands Tab to keyPressEvent, where handleKey closes the viewer.
    Q_UNUSED(next)
    return false;
}

void SlideShowWindow::HideCursor()
{
    if (m_cursorHidden)
        return;
    // Qt stacks override cursors; the flag keeps it to one push for each restore.
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    m_cursorHidden = true;
}

void SlideShowWindow::ShowCursor()
{
    if (!m_cursorHidden)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_cursorHidden = false;
}

void SlideShowWindow::setCurrentRowSource(std::function<int()> currentRow)
{
    m_currentRow = std::move(currentRow);
}

void SlideShowWindow::showPicture(const QString& path)
{
    // Changes the panel alone: no signal goes out, and the next key still steps from the list's
    // current row.
    slidePanel->SetFilename(path);
}

int SlideShowWindow::currentRow() const
{
    return m_currentRow ? m_currentRow() : -1;
}

int SlideShowWindow::pictureCount() const
{
    return m_pictures ? m_pictures->rowCount() : 0;
}

QString SlideShowWindow::picturePath(int row) const
{
    // Needs a model and a valid row: callers first check against pictureCount(), which is 0
    // without a model.
    return m_pictures->index(row, 0).data(Qt::DisplayRole).toString();
}

void SlideShowWindow::handleShow()
{
    m_idleTicks = 0;
    // Clearing the position makes the first move report a new starting point; measured against one
    // left from the last opening, it could close the viewer at once.
    m_lastX = 0;
    m_lastY = 0;
    const int current = currentRow();
    if (current >= 0 && current < pictureCount())
        slidePanel->SetFilename(picturePath(current));
    cursorTimer->start();
    HideCursor();
    m_inhibitor->Inhibit(QStringLiteral("Quorvelle"), QStringLiteral("Diaporama plein écran"));
}

void SlideShowWindow::handleKey(int key)
{
    // With no current entry i is -1: Down asks for 0, the first entry, and Up for -2, which
    // ShowItem wraps to the last.
    const int i = currentRow();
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
        ShowItem(pictureCount() - 1);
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
    const int count = pictureCount();
    if (count == 0)
        return;
    // With 5 entries, 5 becomes 0 and -1 becomes 4. The empty list has to be gone by now, as no
    // index would be valid for it.
    if (index > count - 1)
        index = 0;
    if (index < 0)
        index = count - 1;
    Q_EMIT rowChosen(index);
    slidePanel->SetFilename(picturePath(index));
}

void SlideShowWindow::cursorTick()
{
    ++m_idleTicks;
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
        // After (100, 50), a report of (94, 50) differs by 6 and closes; (95, 50) differs by 5 and
        // does not.
        close();
        return;
    }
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
    // The window is hidden only after the close event, so a directly connected handler still finds
    // the viewer visible.
    Q_EMIT finished(currentRow());
    m_inhibitor->UnInhibit();
}
