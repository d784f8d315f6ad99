#pragma once

#include <QObject>

class InputActivitySource;
class QTimer;

// Tells when the user has left the desktop alone for a while: while enabled, it watches the input everywhere on
// the desktop through an InputActivitySource and emits idle() when no input came for the delay. Every input
// starts the countdown again from its full length; after idle() it waits for the next input.
//
// Nothing is counted while no source watches: a system that refuses the input watch (or none at all) would
// otherwise report the user idle over their work.
class InactivityWatch : public QObject
{
    Q_OBJECT

public:
    // source may be null (the system offers no input watch); it must outlive the watch.
    explicit InactivityWatch(InputActivitySource* source, QObject* parent = nullptr);
    ~InactivityWatch() override;

    bool isEnabled() const { return m_enabled; }
    // Switching on starts the source (again, if it refused before) and the countdown; switching off stops both.
    void setEnabled(bool on);
    // The delay in seconds, stored as given; it takes effect at the next restart of the countdown. A delay of 0
    // or less never runs out; one beyond the timer's range is held at its longest countdown (about 24.8 days).
    int delaySeconds() const { return m_delaySeconds; }
    void setDelaySeconds(int seconds);
    // Starts the countdown again from its full length, when enabled and a source watches.
    void restartCountdown();

Q_SIGNALS:
    void idle();

private:
    InputActivitySource* m_source;
    QTimer* m_countdown;
    bool m_enabled = false;
    int m_delaySeconds = 60;
};
