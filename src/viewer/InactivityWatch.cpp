// The inactivity watch: opens the viewer after a delay without input anywhere on the desktop. The desktop's
// request to start its screen saver opens the viewer too.
#include "app/Unit1.h"

#include "platform/InputActivitySource.h"

#include <QTimer>

#include <limits>

namespace {

// The countdown in milliseconds. The delay is a signed 32-bit count of seconds, so its millisecond count can
// leave the 32-bit range (a hand-edited settings file): such a delay is held at the longest countdown the timer
// takes (about 24.8 days). A delay of 0 or less gives 0: the countdown never runs out.
int countdownMs(int seconds)
{
    const qint64 ms = qint64(seconds) * 1000;
    if (ms <= 0)
        return 0;
    return int(qMin<qint64>(ms, std::numeric_limits<int>::max()));
}

} // namespace

void TForm1::SetInactivityDelay(int seconds)
{
    FInactivityDelay = seconds;
}

void TForm1::SetInactivity(bool on)
{
    FInactivity = on;
    InputActivitySource* source = m_context.inputActivity;
    const bool installed = source && source->isActive();
    if (on) {
        // A refused source leaves the countdown unarmed: with nothing to see the user's input, it would open the
        // viewer over their work.
        if (!installed && source && source->start())
            connect(source, &InputActivitySource::activity, this, &TForm1::RestartInactivityTimer,
                    Qt::UniqueConnection);
        RestartInactivityTimer();
        return;
    }
    if (!installed)
        return;
    Timer2->stop();
    disconnect(source, &InputActivitySource::activity, this, &TForm1::RestartInactivityTimer);
    source->stop();
}

void TForm1::RestartInactivityTimer()
{
    Timer2->stop();
    // Armed only while a source watches the input.
    if (!m_context.inputActivity || !m_context.inputActivity->isActive())
        return;
    Timer2->setInterval(countdownMs(FInactivityDelay));
    // A timer with no interval would fire at once; the countdown of 0 seconds never ends instead.
    if (Timer2->interval() > 0)
        Timer2->start();
}

void TForm1::Timer2Timer()
{
    ShowViewer();
    Timer2->stop();
}

void TForm1::ScreenSaverRequest()
{
    ShowViewer();
}
