// The inactivity watch: opens the viewer after a delay without input anywhere on the desktop.
#include "app/Unit1.h"

void TForm1::SetInactivityDelay(int seconds)
{
    FInactivityDelay = seconds;
}

void TForm1::SetInactivity(bool on)
{
    FInactivity = on;
}
