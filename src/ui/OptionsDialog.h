#pragma once

#include "core/AutostartEntry.h"

#include <QDialog>

#include <chrono>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TimeOfDayEdit;

// The options dialog: start with the session, the rotation delay, and the inactivity watch with its delay. The
// main window fills the delays before the run and takes them back after "Ok"; the start with the session (the
// autostart entry of the executable given) is read and written here.
class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OptionsDialog(const QString& exePath, QWidget* parent = nullptr);

    // What the dialog shows and gives back: the rotation period and the inactivity delay, which the editors show
    // as times of day, and whether the inactivity watch is on. The period comes back unrounded, as the editor holds
    // it; the delay rounded to the nearest second (ties to even).
    using Milliseconds = std::chrono::duration<double, std::milli>;
    void setRotationDelay(Milliseconds period);
    Milliseconds rotationDelay() const;
    void setInactivityDelay(std::chrono::seconds delay);
    std::chrono::seconds inactivityDelay() const;
    void setInactivityWatch(bool on);
    bool inactivityWatch() const;

    // How a run ended.
    enum RunResult
    {
        Ok = 1,
        Cancelled = 2
    };
    // Shows the dialog and returns when it ends.
    int runModal();
    int runResult() const { return result(); }

    // Every end of a run passes through handleClose; a cancel ends with Cancelled.
    void done(int result) override;
    void reject() override;

Q_SIGNALS:
    // A run ended, whatever ended it.
    void closed();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void okClicked();
    void cancelClicked();

private:
    void handleActivate();
    // Every end of a run: tells closed().
    void handleClose();
    // The dialog's parts; each has an object name of the same spelling, by which tests and tools find it.
    QGroupBox* sessionGroup = nullptr;
    QCheckBox* autostartCheck = nullptr;
    QGroupBox* rotationGroup = nullptr;
    QLabel* delayLabel = nullptr;
    TimeOfDayEdit* rotationDelayEdit = nullptr;
    QGroupBox* slideShowGroup = nullptr;
    TimeOfDayEdit* inactivityDelayEdit = nullptr;
    QCheckBox* inactivityCheck = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // Shows a failure in the error box captioned "Quorvelle", as the application's error handler shows one.
    void showError(const QString& message);
    bool IsOwnWindow(const QWindow* window) const;

    AutostartEntry m_autostart;
    bool m_inModalRun = false;
    bool m_closed = false;
    int m_activations = 0;
    // The focus last went to one of this dialog's own windows (an error box); its return is no new activation.
    bool m_focusInOwnWindow = false;
};
