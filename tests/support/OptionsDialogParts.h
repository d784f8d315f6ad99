#pragma once

#include "controls/TimeOfDayEdit.h"
#include "ui/OptionsDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// The options dialog's parts as a test reaches them: by their object names, as a tool inspecting the dialog would.
// A part that is missing is null (the test's use of it then fails).
struct OptionsDialogParts
{
    explicit OptionsDialogParts(const OptionsDialog& dialog)
        : sessionGroup(find<QGroupBox>(dialog, "sessionGroup")),
          autostartCheck(find<QCheckBox>(dialog, "autostartCheck")),
          rotationGroup(find<QGroupBox>(dialog, "rotationGroup")), delayLabel(find<QLabel>(dialog, "delayLabel")),
          rotationDelayEdit(find<TimeOfDayEdit>(dialog, "rotationDelayEdit")),
          slideShowGroup(find<QGroupBox>(dialog, "slideShowGroup")),
          inactivityDelayEdit(find<TimeOfDayEdit>(dialog, "inactivityDelayEdit")),
          inactivityCheck(find<QCheckBox>(dialog, "inactivityCheck")), okButton(find<QPushButton>(dialog, "okButton")),
          cancelButton(find<QPushButton>(dialog, "cancelButton"))
    {}

    QGroupBox* sessionGroup;
    QCheckBox* autostartCheck;
    QGroupBox* rotationGroup;
    QLabel* delayLabel;
    TimeOfDayEdit* rotationDelayEdit;
    QGroupBox* slideShowGroup;
    TimeOfDayEdit* inactivityDelayEdit;
    QCheckBox* inactivityCheck;
    QPushButton* okButton;
    QPushButton* cancelButton;

private:
    template <class Part> static Part* find(const OptionsDialog& dialog, const char* name)
    {
        return dialog.findChild<Part*>(QString::fromLatin1(name));
    }
};

inline OptionsDialogParts parts(const OptionsDialog& dialog)
{
    return OptionsDialogParts(dialog);
}
