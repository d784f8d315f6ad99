#pragma once

#include <QObject>

class QGuiApplication;
class QSocketNotifier;

// Tells the program that the session is ending, so that it saves what it keeps and ends without asking
// anything: SIGTERM (the session's processes are stopped at logout), SIGHUP (the terminal or the session went
// away) and the desktop's session manager, which first asks the program to commit its data and then tells it
// to end. A quit the program decides itself goes through quit() and is not the session's end.
class SessionEnd : public QObject
{
    Q_OBJECT

public:
    explicit SessionEnd(QGuiApplication* application, QObject* parent = nullptr);
    ~SessionEnd() override;

    // Starts handling SIGTERM and SIGHUP: the program is told at its next pass through the event loop. One
    // object of this class at a time. False when the system refused.
    bool watchSignals();
    // Ends the event loop as the program's own decision (the user's "Oui" to the quit question); windows still
    // open are closed as Qt closes them at a quit.
    void quit();

Q_SIGNALS:
    // The session manager asks for the data now, at a logout or at a checkpoint of the session: save without
    // asking anything. The program goes on until it is told to end.
    void saveRequested();
    // The session is ending: save without asking anything. The event loop ends when the handlers return, with
    // exit code 0, and no window is asked to close.
    void endRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readSignals();
    void end();

    QSocketNotifier* m_notifier = nullptr;
    bool m_quitting = false;
    bool m_ending = false;
};
