#pragma once

#include <QElapsedTimer>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

class DoubleActivation;
class QMenu;

// The program's icon in the notification area, with its menu. A double click asks for the viewer; a single
// click does nothing. A StatusNotifierItem host reports every click as one activation, never as a double click:
// there two activations within the desktop's double-click interval count as one.
class TrayIcon : public QSystemTrayIcon
{
    Q_OBJECT

public:
    TrayIcon(const QIcon& icon, QMenu* menu, QObject* parent = nullptr);
    ~TrayIcon() override;

Q_SIGNALS:
    void viewerRequested();

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    // Whether the icon went to a StatusNotifierItem host; known from the first activation.
    bool reportsSingleActivations();

    QElapsedTimer m_activationClock;
    std::unique_ptr<DoubleActivation> m_doubleActivation;
    std::optional<bool> m_singleActivations;
};
