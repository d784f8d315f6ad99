#include "OptionsDialog.h"

#include "app/ErrorHandler.h"
#include "controls/DateTimePicker.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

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
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Options"));
    // The close box only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(11);
    setFont(font);

    GroupBox1 = new QGroupBox(QStringLiteral("Exécution de l'application"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(0, 0, ClientWidth, 46);
    CheckBox1 = new QCheckBox(QStringLiteral("Ajouter au démarrage de la session"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(10, 20, 186, 17);

    GroupBox2 = new QGroupBox(QStringLiteral("Changement automatique des images"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(0, 46, ClientWidth, 50);
    Label1 = new QLabel(QStringLiteral("Délai d'affichage  :"), GroupBox2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 22, 88, 13);
    DateTimePicker1 = new TDateTimePicker(GroupBox2);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setGeometry(150, 19, 71, 21);

    GroupBox3 = new QGroupBox(QStringLiteral("Exécution plein écran"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(0, 96, ClientWidth, 50);
    DateTimePicker2 = new TDateTimePicker(GroupBox3);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setGeometry(150, 19, 70, 21);
    CheckBox2 = new QCheckBox(QStringLiteral("Délai d'attente :"), GroupBox3);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(10, 23, 106, 17);

    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(70, 155, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &OptionsDialog::Button1Click);
    Button2 = new QPushButton(QStringLiteral("Annuler"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(150, 155, 75, 25);
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &OptionsDialog::Button2Click);

    // With fonts wider than the classic ones (DejaVu Sans stands in on most desktops) a text would be cut off:
    // such a control grows to the right, and the group boxes and the dialog with it.
    int clientWidth = ClientWidth;
    for (QWidget* control :
         {static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(Label1), static_cast<QWidget*>(DateTimePicker1),
          static_cast<QWidget*>(DateTimePicker2), static_cast<QWidget*>(CheckBox2)}) {
        giveRoomForText(control);
        clientWidth = qMax(clientWidth, control->geometry().right() + 1 + RightMargin);
    }
    resize(clientWidth, ClientHeight);
    for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3})
        box->resize(clientWidth, box->height());

    setTabOrder(CheckBox1, DateTimePicker1);
    setTabOrder(DateTimePicker1, DateTimePicker2);
    setTabOrder(DateTimePicker2, CheckBox2);
    setTabOrder(CheckBox2, Button1);
    setTabOrder(Button1, Button2);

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

int OptionsDialog::ShowModal()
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
            FormActivate();
    }
    return QDialog::event(event);
}

void OptionsDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The group boxes are aligned to the top, as wide as the client area.
    for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3})
        box->resize(width(), box->height());
}

void OptionsDialog::FormActivate()
{
    CheckBox1->setChecked(false);
    ErrorHandler::Guard(this, [&] { CheckBox1->setChecked(m_autostart.IsEnabled()); });
    // The first activation belongs to the start of the run; a later one (the focus coming back from another
    // window of the program) ends it as cancelled.
    if (m_inModalRun && ++m_activations > 1)
        done(2);
}

void OptionsDialog::Button1Click()
{
    // A failed write is reported and the dialog stays open.
    ErrorHandler::Guard(this, [&] {
        m_autostart.SetRunAtStartup(CheckBox1->isChecked());
        done(1);
    });
}

void OptionsDialog::Button2Click()
{
    close();
}

void OptionsDialog::FormClose()
{
    Q_EMIT closed();
}

void OptionsDialog::done(int result)
{
    if (m_inModalRun && !m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(result);
}

void OptionsDialog::reject()
{
    done(2);
}
