#pragma once

#include <QObject>
#include <QProcessEnvironment>

#include <memory>

// Tells when the window system's screen changed, including what Qt's screens do not show: on X11 the root
// window resized while the monitors stayed as they were (`xrandr --fb`). Qt's own screen signals cover monitors
// added, removed, moved or made primary.
class ScreenChangeWatch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // False when the window system could not be watched: no signal will come.
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void screenChanged();
};

// The watch for the session the environment describes; null where there is nothing more than Qt's signals.
std::unique_ptr<ScreenChangeWatch> CreateScreenChangeWatch(const QProcessEnvironment& env);
