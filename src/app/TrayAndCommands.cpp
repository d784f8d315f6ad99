// The tray icon, its menu, the tool bar and the small commands that show a window or hand over to another role.
#include "Unit1.h"
#include "core/RotationScheduler.h"

#include "Artwork.h"
#include "ErrorHandler.h"
#include "TrayIcon.h"
#include "controls/ChronoBar.h"
#include "viewer/Unit2.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QToolButton>

namespace {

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
    button->setFocusPolicy(Qt::NoFocus);
    if (!caption.isEmpty()) {
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The caption is never cut off: with a font wider than the classic one the button takes what it needs.
        button->resize(qMax(width, button->sizeHint().width()), button->height());
    }
    return button;
}

void separator(QWidget* parent, int left)
{
    auto* line = new QFrame(parent);
    line->setGeometry(left + 3, 4, 2, 17);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
}

} // namespace

void TForm1::CreateToolBar()
{
    // The two captioned buttons may grow to hold their text; what follows them moves right by as much.
    SpeedButton3 = speedButton(ToolBar1, "SpeedButton3", 0, 75, QStringLiteral("Ajouter des images"),
                               Artwork::GlyphKind::Add, QStringLiteral("Ajouter"));
    int shift = SpeedButton3->width() - 75;
    SpeedButton4 = speedButton(ToolBar1, "SpeedButton4", 75 + shift, 75, QStringLiteral("Supprimer la selection"),
                               Artwork::GlyphKind::Remove, QStringLiteral("Supprimer"));
    shift += SpeedButton4->width() - 75;
    separator(ToolBar1, 150 + shift);
    SpeedButton7 = speedButton(ToolBar1, "SpeedButton7", 158 + shift, 24,
                               QStringLiteral("Activer la rotation des images"), Artwork::GlyphKind::Add);
    SpeedButton7->setCheckable(true);
    ChronoBar1->move(ChronoBar1->x() + shift, ChronoBar1->y());
    SpeedButton2 =
        speedButton(ToolBar1, "SpeedButton2", 261 + shift, 24, QStringLiteral("Options"), Artwork::GlyphKind::Options);
    separator(ToolBar1, 285 + shift);
    SpeedButton1 = speedButton(ToolBar1, "SpeedButton1", 293 + shift, 24, QStringLiteral("Afficher plein écran"),
                               Artwork::GlyphKind::FullScreen);
    separator(ToolBar1, 317 + shift);
    SpeedButton6 =
        speedButton(ToolBar1, "SpeedButton6", 325 + shift, 24, QStringLiteral("A Propos"), Artwork::GlyphKind::About);

    connect(SpeedButton3, &QToolButton::clicked, this,
            [this] { ErrorHandler::Guard(this, [this] { Button1Click(); }); });
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TForm1::SpeedButton7Click);
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { ErrorHandler::Guard(this, [this] { Options1Click(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton6, &QToolButton::clicked, this,
            [this] { ErrorHandler::Guard(this, [this] { SpeedButton6Click(); }); });
}

void TForm1::CreateTrayMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Apropos2 = PopupMenu1->addAction(QStringLiteral("A propos"));
    PopupMenu1->addSeparator();
    Afficher1 = PopupMenu1->addAction(QStringLiteral("Paramètres"));
    Options1 = PopupMenu1->addAction(QStringLiteral("Options"));
    PopupMenu1->addSeparator();
    Pleincran1 = PopupMenu1->addAction(QStringLiteral("Plein écran"));
    Activer1 = PopupMenu1->addAction(QStringLiteral("Activer"));
    Activer1->setCheckable(true);
    PopupMenu1->addSeparator();
    Close1 = PopupMenu1->addAction(QStringLiteral("Quitter"));

    connect(Apropos2, &QAction::triggered, this,
            [this] { ErrorHandler::Guard(this, [this] { SpeedButton6Click(); }); });
    connect(Afficher1, &QAction::triggered, this, &TForm1::Afficher1Click);
    connect(Options1, &QAction::triggered, this, [this] { ErrorHandler::Guard(this, [this] { Options1Click(); }); });
    connect(Pleincran1, &QAction::triggered, this, &TForm1::Pleincran1Click);
    connect(Activer1, &QAction::triggered, this, &TForm1::Activer1Click);
    connect(Close1, &QAction::triggered, this, &TForm1::Close1Click);
}

void TForm1::ShowTrayIcon()
{
    CreateTrayIcon();
    m_trayIcon->show();
}

void TForm1::CreateTrayIcon()
{
    if (m_trayIcon)
        return;
    m_trayIcon = new TrayIcon(Artwork::StateIcon(m_trayImage), PopupMenu1, this);
    connect(m_trayIcon, &TrayIcon::viewerRequested, this, &TForm1::ShowViewerActive);
}

void TForm1::ShowViewerActive()
{
    ShowViewer();
    QApplication::setActiveWindow(m_form2 && m_form2->isVisible() ? static_cast<QWidget*>(m_form2) : this);
}

void TForm1::PerformRequest(InstanceRequest request)
{
    ErrorHandler::Guard(this, [this, request] {
        switch (request) {
        case InstanceRequest::Show:
            WMRestoreApp();
            break;
        case InstanceRequest::Next:
            m_rotation->showNextNow();
            break;
        // As the tray's toggle does; asked for the state it is in already, the rotation keeps its running period.
        case InstanceRequest::Start:
        case InstanceRequest::Stop:
            if (m_rotation->isActive() != (request == InstanceRequest::Start))
                SetActive(request == InstanceRequest::Start);
            break;
        case InstanceRequest::SlideShow:
            ShowViewerActive();
            break;
        }
    });
}

void TForm1::SetTrayIcon(int index)
{
    m_trayImage = index;
    const QIcon icon = Artwork::StateIcon(index);
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    if (m_trayIcon)
        m_trayIcon->setIcon(icon);
}

void TForm1::Afficher1Click()
{
    show();
    raise();
    activateWindow();
}

void TForm1::Close1Click()
{
    close();
}

void TForm1::SpeedButton1Click()
{
    ShowViewer();
}

void TForm1::Pleincran1Click()
{
    ShowViewer();
}
