// The inactivity watch: opens the viewer after a delay without input anywhere on the desktop.
#include "app/Unit1.h"

#include <QTimer>

void TForm1::SetInactivityDelay(int seconds)
{
    FInactivityDelay = seconds;
}

void TForm1::SetInactivity(bool on)
{
    FInactivity = on;
}

void TForm1::RestartInactivityTimer()
{
    // Stopping and starting again counts the delay from its full length. The product wraps like a 32-bit one.
    Timer2->stop();
    Timer2->setInterval(int(quint32(FInactivityDelay) * 1000u));
    Timer2->start();
}
