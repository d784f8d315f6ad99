#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <vector>

// The XEmbed side of the notification area: whether a system tray owns the _NET_SYSTEM_TRAY_S<n> selection of a
// screen, and when one announces itself (the MANAGER message it sends to the root window on taking the
// selection). Qt's own tray icon follows XEmbed trays once it exists; this tells when to make it. Without X11
// there is never such a tray.
class XEmbedTrayWatcher : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit XEmbedTrayWatcher(QObject* parent = nullptr);
    ~XEmbedTrayWatcher() override;

    bool isTrayPresent() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    // A tray took the selection of one of the screens.
    void trayAppeared();

private:
    std::vector<std::uint32_t> m_trayAtoms;
    std::uint32_t m_managerAtom = 0;
    bool m_filtering = false;
};
