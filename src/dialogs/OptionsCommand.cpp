// The "Options" command: the rotation delay, the inactivity watch and its delay, edited in the options dialog.
#include "app/MainWindow.h"
#include "controls/CountdownBar.h"
#include "controls/TimeOfDayEdit.h"
#include "core/InactivityWatch.h"
#include "core/RotationScheduler.h"
#include "dialogs/OptionsDialog.h"

#include <QCheckBox>

#include <cmath>

namespace {
// Milliseconds and seconds to days, as extended-precision constants.
constexpr long double DaysPerMs = 1.0L / 86400000.0L;
constexpr long double DaysPerSecond = 1.0L / 86400.0L;
} // namespace

void MainWindow::showOptions()
{
    OptionsDialog* form = m_optionsDialog;
    if (!form)
        return;
    form->rotationDelayEdit->SetTime(TDateTime(m_rotation->periodMs() * DaysPerMs));
    form->inactivityDelayEdit->SetTime(TDateTime(m_inactivityWatch->delaySeconds() * DaysPerSecond));
    form->inactivityCheck->setChecked(m_inactivityWatch->isEnabled());
    if (form->runModal() != OptionsDialog::Ok)
        return;
    // The rotation delay comes back unrounded: the time of day in milliseconds, in extended precision.
    const long double t = form->rotationDelayEdit->DateTime();
    m_rotation->setPeriodMs(double((t - truncl(t)) * 24 * 60 * 60 * 1000));
    // The inactivity delay is rounded to the nearest second, ties to even.
    const long double u = form->inactivityDelayEdit->DateTime();
    m_inactivityWatch->setDelaySeconds(int(std::nearbyint((u - truncl(u)) * 24 * 60 * 60)));
    m_inactivityWatch->setEnabled(form->inactivityCheck->isChecked());
}
