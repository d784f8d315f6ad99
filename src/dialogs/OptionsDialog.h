#pragma once

#include "platform/AutostartEntry.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TDateTimePicker;

// The options dialog: start with the session, the rotation delay, and the inactivity watch with its delay. The
// main window fills the delays before the run and takes them back after "Ok"; the start with the session (the
// autostart entry of the executable given) is read and written here.
class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OptionsDialog(const QString& exePath, QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label1 = nullptr;
    TDateTimePicker* DateTimePicker1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    TDateTimePicker* DateTimePicker2 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // Shows the dialog and returns when it ends: 1 for "Ok", 2 for a cancel.
    int ShowModal();
    int ModalResult() const { return result(); }

    void FormActivate();
    void Button1Click();
    void Button2Click();
    void FormClose();

    // Every end of a run passes through FormClose; a cancel ends with 2.
    void done(int result) override;
    void reject() override;

Q_SIGNALS:
    // A run ended, whatever ended it.
    void closed();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool IsOwnWindow(const QWindow* window) const;

    AutostartEntry m_autostart;
    bool m_inModalRun = false;
    bool m_closed = false;
    int m_activations = 0;
    // The focus last went to one of this dialog's own windows (an error box); its return is no new activation.
    bool m_focusInOwnWindow = false;
};
