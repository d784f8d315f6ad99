#pragma once

#include <QApplication>

// The application object. It speaks French in Qt's own dialogs too. Its notify() is the last line of the
// general error handler: an error that escapes an event is shown instead of ending the program.
class QuorvelleApplication : public QApplication
{
    Q_OBJECT

public:
    QuorvelleApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
