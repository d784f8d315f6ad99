#include "QuorvelleApplication.h"

#include "ErrorHandler.h"

QuorvelleApplication::QuorvelleApplication(int& argc, char** argv) : QApplication(argc, argv)
{}

bool QuorvelleApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorHandler::ReportCurrentException();
        return false;
    }
}
