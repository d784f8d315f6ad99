/*
 * Drives a borderless full-screen window over the picture list's current entry. A show from hidden
 * goes through setVisible, which fits the window to the primary screen, then showEvent, which
 * begins the session in FormShow; a click, a pointer jump or a key that does not navigate ends it
 * through close(), closeEvent and FormClose. FormShow and FormClose mirror each other: the timer,
 * the blank cursor and the screen-saver inhibition are taken in one and given back in the other.
 * The position lives in TForm1's list, so stepping reads the index there and writes it back.
 */
#include "Unit2.h"

#include "app/Unit1.h"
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

TForm2::TForm2(TForm1* form1, QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_form1(form1)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Visu"));
    setGeometry(440, 139, 383, 403);
    setFocusPolicy(Qt::StrongFocus);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    // Left stopped here; FormShow starts it and FormClose stops it.
    Timer1 = new QTimer(this);
    Timer1->setInterval(IdleTickMs);
    connect(Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);

    Diapo1 = new TDiapo(this);
    Diapo1->setObjectName(QStringLiteral("Diapo1"));
    Diapo1->SetMarge(0);
    Diapo1->SetSelected(false);
    Diapo1->SetTextVisible(false);
    Diapo1->SetbevelOuterWidth(0);
    QFont font = Diapo1->Font();
    font.setPixelSize(11);
    Diapo1->SetFont(font);
    Diapo1->SetFontColor(clWindowText);
    Diapo1->SetColor(clBlack);
    connect(Diapo1, &TDiapo::mouseMoved, this, &TForm2::Diapo1MouseMove);
    connect(Diapo1, &TDiapo::clicked, this, &TForm2::Diapo1Click);
    auto* layout = new QVBoxLayout(this);
    // Default layout margins would leave a black frame around the panel.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Diapo1);

    m_desktopInhibitor = CreateScreenSaverInhibitor();
    m_inhibitor = m_desktopInhibitor.get();
}

TForm2::~TForm2()
{
    // The override cursor belongs to the whole application and would outlive the window. An
    // inhibitor set from outside must still exist here, and must accept UnInhibit after FormClose
    // has already called it.
    ShowCursor();
    m_inhibitor->UnInhibit();
}

void TForm2::SetScreenSaverInhibitor(ScreenSaverInhibitor* inhibitor)
{
    // FormShow and FormClose each use the pointer as it stands then, so a swap belongs between a
    // close and the next show.
    m_inhibitor = inhibitor ? inhibitor : m_desktopInhibitor.get();
}

void TForm2::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // A geometry change drops the full-screen state, so the state is set after it.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            setGeometry(screen->geometry());
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
    QWidget::setVisible(visible);
}

void TForm2::FollowPrimaryScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!isVisible() || !screen || geometry() == screen->geometry())
        return;
    // Full screen is left before the move and entered again after it, the same geometry-then-state
    // order as in setVisible.
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    setGeometry(screen->geometry());
    setWindowState(windowState() | Qt::WindowFullScreen);
}

void TForm2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system (a restore); only a show from hidden opens the viewer.
    if (!event->spontaneous())
        FormShow();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    // The base handler is not called, so Escape or even Shift alone ends up in FormKeyDown's
    // default case and closes.
    FormKeyDown(event->key());
}

bool TForm2::focusNextPrevChild(bool next)
{
    Q_UNUSED(next)
    return false;
}

void TForm2::HideCursor()
{
    // Qt stacks override cursors; the flag keeps it to one set per restore, however often either
    // method is called.
    if (m_cursorHidden)
        return;
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    m_cursorHidden = true;
}

void TForm2::ShowCursor()
{
    if (!m_cursorHidden)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_cursorHidden = false;
}

void TForm2::FormShow()
{
    ModalResult = 2;
    FIdleTicks = 0;
    // Forgets the pointer of the last session, so the first report only sets a new reference.
    FLastX = 0;
    FLastY = 0;
    if (m_form1) {
        const int current = m_form1->ItemIndex();
        if (m_form1->ListBox1->count() > 0 && current >= 0)
            Diapo1->SetFilename(m_form1->ListBox1->item(current)->text());
    }
    Timer1->start();
    HideCursor();
    m_inhibitor->Inhibit(QStringLiteral("Quorvelle"), QStringLiteral("Diaporama plein écran"));
}

void TForm2::FormKeyDown(int key)
{
    // With nothing selected i is -1: Down then asks for entry 0, and Up for -2, which wraps to the
    // last.
    const int i = m_form1 ? m_form1->ItemIndex() : -1;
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
        ShowItem(m_form1 ? m_form1->ListBox1->count() - 1 : -1);
        break;
    case Qt::Key_Home:
        ShowItem(0);
        break;
    default:
        close();
        break;
    }
}

void TForm2::ShowItem(int index)
{
    if (!m_form1)
        return;
    ImageListBox* list = m_form1->ListBox1;
    const int count = list->count();
    if (count == 0)
        return;
    // With five entries, Down on 4 asks for 5 and gets 0; Up on 0 asks for -1 and gets 4.
    if (index > count - 1)
        index = 0;
    if (index < 0)
        index = count - 1;
    // Single selection, so that the entry shown is the list's one selected entry.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_form1->SetItemIndex(index);
    Diapo1->SetFilename(list->item(index)->text());
}

void TForm2::Timer1Timer()
{
    ++FIdleTicks;
    // Ticks 1 to 5 pass and the sixth hides. As a move falls between two ticks, the rest lasts
    // between 2.5 and 3 s.
    if (FIdleTicks > IdleTicksBeforeHiding && !m_cursorHidden) {
        HideCursor();
        FIdleTicks = 0;
    }
}

void TForm2::Diapo1MouseMove(QObject* Sender, int X, int Y)
{
    Q_UNUSED(Sender)
    FIdleTicks = 0;
    ShowCursor();
    if (FLastX + FLastY == 0) {
        FLastX = X;
        FLastY = Y;
        return;
    }
    // Signed differences: only a quick move to the left or upwards closes.
    if (FLastX - X > JumpLimit || FLastY - Y > JumpLimit) {
        // From (100, 100), a report at (94, 100) closes with a difference of 6; (95, 100) or (200,
        // 100) does not.
        close();
        return;
    }
    // The reference follows each report, so a slow drift of 3 pixels at a time does not add up to
    // a jump.
    FLastX = X;
    FLastY = Y;
}

void TForm2::Diapo1Click()
{
    close();
}

void TForm2::FormClose()
{
    // Stopped before the cursor returns, so that no later tick blanks it again over the main
    // window.
    Timer1->stop();
    ShowCursor();
    // Closing from here on: the composer installs the picture applied below instead of showing it again.
    ModalResult = 1;
    if (m_form1) {
        m_form1->ListBox1DblClick();
        m_form1->ListBox1->setSelectionMode(m_form1->rotation().isActive() ? QAbstractItemView::SingleSelection
                                                                           : QAbstractItemView::ExtendedSelection);
    }
    m_inhibitor->UnInhibit();
}
