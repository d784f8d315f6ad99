#include "QuorvelleApplication.h"

#include "QtTranslation.h"
#include "ui/ErrorHandler.h"

QuorvelleApplication::QuorvelleApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Without Qt's translations its dialogs show in English; the program works all the same.
    QtTranslation::InstallFrench(*this);
}

bool QuorvelleApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorHandler::ReportCurrentException();
        return false;
    }
}
