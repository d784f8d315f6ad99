// The tray icon, its menu, the tool bar and the small commands that show a window or hand over to another role.
#include "Unit1.h"
#include "core/RotationScheduler.h"

#include "Artwork.h"
#include "ErrorHandler.h"
#include "controls/ChronoBar.h"
#include "platform/DoubleActivation.h"
#include "platform/StatusNotifierHostWatcher.h"
#include "viewer/Unit2.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QFrame>
#include <QMenu>
#include <QStyleHints>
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
    TrayIcon->show();
}

void TForm1::CreateTrayIcon()
{
    if (TrayIcon)
        return;
    TrayIcon = new QSystemTrayIcon(Artwork::StateIcon(m_trayImage), this);
    TrayIcon->setToolTip(QStringLiteral("Quorvelle"));
    TrayIcon->setContextMenu(PopupMenu1);
    m_activationClock.start();
    const QStyleHints* hints = QGuiApplication::styleHints();
    m_trayDoubleActivation = std::make_unique<DoubleActivation>([this] { return m_activationClock.elapsed(); },
                                                                hints->mouseDoubleClickInterval());
    connect(hints, &QStyleHints::mouseDoubleClickIntervalChanged, this,
            [this](int interval) { m_trayDoubleActivation->setInterval(interval); });
    // A double click opens the viewer; a single click does nothing.
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::DoubleClick &&
            !(reason == QSystemTrayIcon::Trigger && TrayReportsSingleActivations() &&
              m_trayDoubleActivation->activate()))
            return;
        ShowViewerActive();
    });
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

bool TForm1::TrayReportsSingleActivations()
{
    // An XEmbed tray reports double clicks itself (after the Trigger of each press). A StatusNotifierItem host
    // reports every click as one activation, which Qt gives as Trigger, never as DoubleClick. Qt's icon went to
    // such a host when the watcher lists an item of this process; Qt registers it once the event loop runs, so
    // the question waits for the first activation, and its answer holds for the icon's life.
    if (!m_traySingleActivations)
        m_traySingleActivations =
            StatusNotifierHostWatcher::HasItemOf(QDBusConnection::sessionBus(), QCoreApplication::applicationPid());
    return *m_traySingleActivations;
}

void TForm1::SetTrayIcon(int index)
{
    m_trayImage = index;
    const QIcon icon = Artwork::StateIcon(index);
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    if (TrayIcon)
        TrayIcon->setIcon(icon);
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
