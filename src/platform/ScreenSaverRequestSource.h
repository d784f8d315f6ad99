#pragma once

#include <QObject>

// Tells the program when the system would start its screen saver while one of our windows is in front, so
// that the program can show its own viewer instead. Requests arrive on the user-interface thread.
class ScreenSaverRequestSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ScreenSaverRequestSource() override = default;

    // Starts listening. False when the session offers no such notice; nothing is reported then.
    virtual bool start() = 0;
    // Stops listening; nothing is reported afterwards.
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void screenSaverRequested();
};
