#pragma once

#include <QObject>

// Reports the user's input anywhere on the desktop, not only in our windows. Only the kinds of input that
// mean "the user is here" are reported: pointer motion, the release of the left or right button, the wheel and
// the release of a key typed without Alt. Events arrive on the user-interface thread.
class InputActivitySource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~InputActivitySource() override = default;

    // Starts watching. False when the system refuses; the source is then inactive and reports nothing.
    // Starting an active source changes nothing and returns true.
    virtual bool start() = 0;
    // Stops watching; nothing is reported afterwards. Stopping an inactive source does nothing.
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    // One counted input event.
    void activity();
};
