#include "OptionsDialog.h"

#include "ErrorHandler.h"
#include "controls/TimeOfDayEdit.h"
#include "platform/UserPrompts.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {
constexpr int ClientWidth = 230;
constexpr int ClientHeight = 186;
// Room between the group boxes' widest control and their right edge (the rotation delay's editor).
constexpr int RightMargin = 9;

// Gives a control the width its text needs in the dialog's font when its own width is too small for it; its
// place and height stay.
void giveRoomForText(QWidget* control)
{
    const int needed = control->sizeHint().width();
    if (needed > control->width())
        control->resize(needed, control->height());
}
} // namespace

OptionsDialog::OptionsDialog(const QString& exePath, QWidget* parent) : QDialog(parent), m_autostart(exePath)
{
    setObjectName(QStringLiteral("optionsDialog"));
    setWindowTitle(QStringLiteral("Options"));
    // The close box only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(11);
    setFont(font);

    sessionGroup = new QGroupBox(QStringLiteral("Exécution de l'application"), this);
    sessionGroup->setObjectName(QStringLiteral("sessionGroup"));
    sessionGroup->setGeometry(0, 0, ClientWidth, 46);
    autostartCheck = new QCheckBox(QStringLiteral("Ajouter au démarrage de la session"), sessionGroup);
    autostartCheck->setObjectName(QStringLiteral("autostartCheck"));
    autostartCheck->setGeometry(10, 20, 186, 17);

    rotationGroup = new QGroupBox(QStringLiteral("Changement automatique des images"), this);
    rotationGroup->setObjectName(QStringLiteral("rotationGroup"));
    rotationGroup->setGeometry(0, 46, ClientWidth, 50);
    delayLabel = new QLabel(QStringLiteral("Délai d'affichage  :"), rotationGroup);
    delayLabel->setObjectName(QStringLiteral("delayLabel"));
    delayLabel->setGeometry(10, 22, 88, 13);
    rotationDelayEdit = new TimeOfDayEdit(rotationGroup);
    rotationDelayEdit->setObjectName(QStringLiteral("rotationDelayEdit"));
    rotationDelayEdit->setGeometry(150, 19, 71, 21);

    slideShowGroup = new QGroupBox(QStringLiteral("Exécution plein écran"), this);
    slideShowGroup->setObjectName(QStringLiteral("slideShowGroup"));
    slideShowGroup->setGeometry(0, 96, ClientWidth, 50);
    inactivityDelayEdit = new TimeOfDayEdit(slideShowGroup);
    inactivityDelayEdit->setObjectName(QStringLiteral("inactivityDelayEdit"));
    inactivityDelayEdit->setGeometry(150, 19, 70, 21);
    inactivityCheck = new QCheckBox(QStringLiteral("Délai d'attente :"), slideShowGroup);
    inactivityCheck->setObjectName(QStringLiteral("inactivityCheck"));
    inactivityCheck->setGeometry(10, 23, 106, 17);

    okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(70, 155, 75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &OptionsDialog::okClicked);
    cancelButton = new QPushButton(QStringLiteral("Annuler"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(150, 155, 75, 25);
    cancelButton->setAutoDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, &OptionsDialog::cancelClicked);

    // With fonts wider than the classic ones (DejaVu Sans stands in on most desktops) a text would be cut off:
    // such a control grows to the right, and the group boxes and the dialog with it.
    int clientWidth = ClientWidth;
    for (QWidget* control : {static_cast<QWidget*>(autostartCheck), static_cast<QWidget*>(delayLabel),
                             static_cast<QWidget*>(rotationDelayEdit), static_cast<QWidget*>(inactivityDelayEdit),
                             static_cast<QWidget*>(inactivityCheck)}) {
        giveRoomForText(control);
        clientWidth = qMax(clientWidth, control->geometry().right() + 1 + RightMargin);
    }
    resize(clientWidth, ClientHeight);
    for (QGroupBox* box : {sessionGroup, rotationGroup, slideShowGroup})
        box->resize(clientWidth, box->height());

    setTabOrder(autostartCheck, rotationDelayEdit);
    setTabOrder(rotationDelayEdit, inactivityDelayEdit);
    setTabOrder(inactivityDelayEdit, inactivityCheck);
    setTabOrder(inactivityCheck, okButton);
    setTabOrder(okButton, cancelButton);

    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && window != windowHandle())
            m_focusInOwnWindow = IsOwnWindow(window);
    });
}

bool OptionsDialog::IsOwnWindow(const QWindow* window) const
{
    const QWindow* own = windowHandle();
    for (const QWindow* w = window; w && own; w = w->transientParent())
        if (w->transientParent() == own)
            return true;
    return false;
}

int OptionsDialog::runModal()
{
    m_inModalRun = true;
    m_closed = false;
    m_activations = 0;
    m_focusInOwnWindow = false;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const int modalResult = exec();
    m_inModalRun = false;
    return modalResult;
}

bool OptionsDialog::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // Coming back from our own error box is not a new activation.
        if (m_focusInOwnWindow)
            m_focusInOwnWindow = false;
        else
            handleActivate();
    }
    return QDialog::event(event);
}

void OptionsDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The group boxes are aligned to the top, as wide as the client area.
    for (QGroupBox* box : {sessionGroup, rotationGroup, slideShowGroup})
        box->resize(width(), box->height());
}

void OptionsDialog::setRotationDelay(Milliseconds period)
{
    rotationDelayEdit->SetTimeOfDayMs(period.count());
}

OptionsDialog::Milliseconds OptionsDialog::rotationDelay() const
{
    return Milliseconds(double(rotationDelayEdit->TimeOfDayMs()));
}

void OptionsDialog::setInactivityDelay(std::chrono::seconds delay)
{
    inactivityDelayEdit->SetTimeOfDayMs(delay.count() * 1000.0L);
}

std::chrono::seconds OptionsDialog::inactivityDelay() const
{
    return std::chrono::seconds(qint64(std::nearbyint(inactivityDelayEdit->TimeOfDayMs() / 1000)));
}

void OptionsDialog::setInactivityWatch(bool on)
{
    inactivityCheck->setChecked(on);
}

bool OptionsDialog::inactivityWatch() const
{
    return inactivityCheck->isChecked();
}

void OptionsDialog::handleActivate()
{
    autostartCheck->setChecked(false);
    QString error;
    const bool enabled = m_autostart.IsEnabled(&error);
    if (!error.isEmpty())
        showError(error);
    else
        autostartCheck->setChecked(enabled);
    // The first activation belongs to the start of the run; a later one (the focus coming back from another
    // window of the program) ends it as cancelled.
    if (m_inModalRun && ++m_activations > 1)
        done(Cancelled);
}

void OptionsDialog::okClicked()
{
    // A failed write is reported and the dialog stays open.
    QString error;
    if (!m_autostart.SetRunAtStartup(autostartCheck->isChecked(), &error)) {
        showError(error);
        return;
    }
    done(Ok);
}

void OptionsDialog::showError(const QString& message)
{
    if (UserPrompts* prompts = ErrorHandler::Prompts())
        prompts->ShowError(this, ErrorHandler::Caption, ErrorHandler::BoxText(message));
}

void OptionsDialog::cancelClicked()
{
    close();
}

void OptionsDialog::handleClose()
{
    Q_EMIT closed();
}

void OptionsDialog::done(int result)
{
    if (m_inModalRun && !m_closed) {
        m_closed = true;
        handleClose();
    }
    QDialog::done(result);
}

void OptionsDialog::reject()
{
    done(Cancelled);
}
