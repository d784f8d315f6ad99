// The tray icon, its menu, the tool bar and the small commands that show a window or hand over to another role.
#include "MainWindow.h"

#include "Artwork.h"
#include "TrayIcon.h"
#include "controls/CountdownBar.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QToolButton>

namespace {

// Places a flat button by hand, 2 pixels from the top and 21 high. The given width is exact for an
// icon button but a minimum for a captioned one, so the caller must read the real width back
// before it places the next button.
QToolButton* speedButton(QWidget* parent, const char* name, int left, int width, const QString& hint,
                         Artwork::GlyphKind glyph, const QString& caption = {})
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 2, width, 21);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setIcon(Artwork::Glyph(glyph));
    button->setIconSize(QSize(16, 16));
    // A click leaves the keyboard focus where it was, so the picture list goes on receiving Enter
    // and Delete.
    button->setFocusPolicy(Qt::NoFocus);
    if (!caption.isEmpty()) {
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The caption is never cut off: with a font wider than the classic one the button takes what it needs.
        button->resize(qMax(width, button->sizeHint().width()), button->height());
    }
    return button;
}

// Draws a 2 pixel line in the middle of an 8 pixel gap, with 3 pixels free on each side. A
// separator at 150 covers 153 and 154, and the next button starts at 158.
void separator(QWidget* parent, int left)
{
    auto* line = new QFrame(parent);
    line->setGeometry(left + 3, 4, 2, 17);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
}

} // namespace

void MainWindow::createToolBar()
{
    // The two captioned buttons may grow to hold their text; what follows them moves right by as much.
    addPicturesButton = speedButton(toolBar, "addPicturesButton", 0, 75, QStringLiteral("Ajouter des images"),
                                    Artwork::GlyphKind::Add, QStringLiteral("Ajouter"));
    // The running sum of what the captioned buttons grew beyond 75. If they need 83 and 90 pixels,
    // shift is 8 and then 23: the second button starts at 83, the separator at 173 and the options
    // button at 284.
    int shift = addPicturesButton->width() - 75;
    deleteSelectionButton =
        speedButton(toolBar, "deleteSelectionButton", 75 + shift, 75, QStringLiteral("Supprimer la selection"),
                    Artwork::GlyphKind::Remove, QStringLiteral("Supprimer"));
    shift += deleteSelectionButton->width() - 75;
    separator(toolBar, 150 + shift);
    rotationButton = speedButton(toolBar, "rotationButton", 158 + shift, 24,
                                 QStringLiteral("Activer la rotation des images"), Artwork::GlyphKind::Add);
    // The button shows the tray menu's rotation entry: the one checkable action, with the button's hint and icon.
    rotationAction->setToolTip(rotationButton->toolTip());
    rotationAction->setIcon(Artwork::RotationButtonIcon(false));
    rotationAction->setIconVisibleInMenu(false);
    rotationButton->setDefaultAction(rotationAction);
    // The move is relative to the bar's present place, so running it again would add the shift a
    // second time.
    countdownBar->move(countdownBar->x() + shift, countdownBar->y());
    optionsButton =
        speedButton(toolBar, "optionsButton", 261 + shift, 24, QStringLiteral("Options"), Artwork::GlyphKind::Options);
    separator(toolBar, 285 + shift);
    slideShowButton = speedButton(toolBar, "slideShowButton", 293 + shift, 24, QStringLiteral("Afficher plein écran"),
                                  Artwork::GlyphKind::FullScreen);
    separator(toolBar, 317 + shift);
    aboutButton =
        speedButton(toolBar, "aboutButton", 325 + shift, 24, QStringLiteral("A Propos"), Artwork::GlyphKind::About);

    // The rotation button has no connection here: connectRotation() connects its action, which
    // covers the button and the menu entry together.
    connect(addPicturesButton, &QToolButton::clicked, this, &MainWindow::addPictures);
    connect(deleteSelectionButton, &QToolButton::clicked, this, &MainWindow::deleteSelection);
    connect(optionsButton, &QToolButton::clicked, this, &MainWindow::showOptions);
    connect(slideShowButton, &QToolButton::clicked, this, &MainWindow::showSlideShow);
    connect(aboutButton, &QToolButton::clicked, this, &MainWindow::showAbout);
}

// The menu must exist before createTrayIcon(), which passes it to the icon. The window is its
// parent and deletes it.
void MainWindow::createTrayMenu()
{
    trayMenu = new QMenu(this);
    trayMenu->setObjectName(QStringLiteral("trayMenu"));
    aboutAction = trayMenu->addAction(QStringLiteral("A propos"));
    trayMenu->addSeparator();
    showWindowAction = trayMenu->addAction(QStringLiteral("Paramètres"));
    optionsAction = trayMenu->addAction(QStringLiteral("Options"));
    trayMenu->addSeparator();
    slideShowAction = trayMenu->addAction(QStringLiteral("Plein écran"));
    rotationAction = trayMenu->addAction(QStringLiteral("Activer"));
    // Being checkable, the action sends its new checked state with triggered, and
    // connectRotation() passes that on to the scheduler's setActive().
    rotationAction->setCheckable(true);
    trayMenu->addSeparator();
    quitAction = trayMenu->addAction(QStringLiteral("Quitter"));
    aboutAction->setObjectName(QStringLiteral("aboutAction"));
    showWindowAction->setObjectName(QStringLiteral("showWindowAction"));
    optionsAction->setObjectName(QStringLiteral("optionsAction"));
    slideShowAction->setObjectName(QStringLiteral("slideShowAction"));
    rotationAction->setObjectName(QStringLiteral("rotationAction"));
    quitAction->setObjectName(QStringLiteral("quitAction"));

    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
    connect(showWindowAction, &QAction::triggered, this, &MainWindow::showMainWindow);
    connect(optionsAction, &QAction::triggered, this, &MainWindow::showOptions);
    connect(slideShowAction, &QAction::triggered, this, &MainWindow::showSlideShow);
    connect(quitAction, &QAction::triggered, this, &MainWindow::closeFromTray);
}

// May be called repeatedly: createTrayIcon() keeps an icon that is already there, and then it is
// just shown.
void MainWindow::showTrayIcon()
{
    createTrayIcon();
    m_trayIcon->show();
}

void MainWindow::createTrayIcon()
{
    if (m_trayIcon)
        return;
    // An icon made late starts with the rotation's present state, because showStateIcon() records
    // that state even while there is no icon.
    m_trayIcon = new TrayIcon(Artwork::RotationStateIcon(m_stateIconActive), trayMenu, this);
    connect(m_trayIcon, &TrayIcon::viewerRequested, this, &MainWindow::showSlideShowActive);
}

// Serves the tool bar, the tray menu, the Enter key in the list and the inactivity watch, none of
// which makes the slide show the active window. A request from the tray icon itself goes through
// showSlideShowActive() instead.
void MainWindow::showSlideShow()
{
    Q_EMIT slideShowRequested(false);
}

void MainWindow::showSlideShowActive()
{
    Q_EMIT slideShowRequested(true);
}

void MainWindow::showOptions()
{
    Q_EMIT optionsRequested();
}

void MainWindow::showAbout()
{
    Q_EMIT aboutRequested();
}

// Called at start-up with false and then by showRotationState() whenever the rotation reports a
// change. The application's icon serves windows that have none of their own.
void MainWindow::showStateIcon(bool active)
{
    m_stateIconActive = active;
    const QIcon icon = Artwork::RotationStateIcon(active);
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    if (m_trayIcon)
        m_trayIcon->setIcon(icon);
}

// show() brings back a window hidden by the answer "No". For one already visible, raise() and
// activateWindow() do the work.
void MainWindow::showMainWindow()
{
    show();
    raise();
    activateWindow();
}

// Goes through closeEvent(), so quitting from the menu also saves the settings and asks the
// question, and the answer can still keep the program running.
void MainWindow::closeFromTray()
{
    close();
}
