/*
 * Builds the options dialog's window, setting only its name and title.
 */
#include "Unit3.h"

TForm3::TForm3(TForm1* form1, QWidget* parent) : QDialog(parent), m_form1(form1)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Options"));
}
