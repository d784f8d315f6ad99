#include "TrayIcon.h"

#include "platform/StatusNotifierHostWatcher.h"
#include "ui/DoubleActivation.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>

TrayIcon::TrayIcon(const QIcon& icon, QMenu* menu, QObject* parent) : QSystemTrayIcon(icon, parent)
{
    setObjectName(QStringLiteral("trayIcon"));
    setToolTip(QStringLiteral("Quorvelle"));
    setContextMenu(menu);
    m_activationClock.start();
    const QStyleHints* hints = QGuiApplication::styleHints();
    m_doubleActivation = std::make_unique<DoubleActivation>([this] { return m_activationClock.elapsed(); },
                                                            hints->mouseDoubleClickInterval());
    connect(hints, &QStyleHints::mouseDoubleClickIntervalChanged, this,
            [this](int interval) { m_doubleActivation->setInterval(interval); });
    connect(this, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick ||
        (reason == QSystemTrayIcon::Trigger && reportsSingleActivations() && m_doubleActivation->activate()))
        Q_EMIT viewerRequested();
}

bool TrayIcon::reportsSingleActivations()
{
    // An XEmbed tray reports double clicks itself (after the Trigger of each press). A StatusNotifierItem host
    // reports every click as one activation, which Qt gives as Trigger, never as DoubleClick. Qt's icon went to
    // such a host when the watcher lists an item of this process; Qt registers it once the event loop runs, so
    // the question waits for the first activation, and its answer holds for the icon's life.
    if (!m_singleActivations)
        m_singleActivations =
            StatusNotifierHostWatcher::HasItemOf(QDBusConnection::sessionBus(), QCoreApplication::applicationPid());
    return *m_singleActivations;
}
