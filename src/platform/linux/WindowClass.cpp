#include "platform/WindowClass.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

void WindowClass::Pin(const QString& windowClass, const QString& applicationName)
{
    QCoreApplication::setApplicationName(windowClass);
    if (qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        // Never shown: making its X11 window is enough for Qt to settle the class of every window to come.
        QWindow first;
        first.create();
    }
    QCoreApplication::setApplicationName(applicationName);
}
