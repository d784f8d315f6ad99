#include "Unit2.h"

TForm2::TForm2(TForm1* form1, QWidget* parent) : QWidget(parent), m_form1(form1)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Visu"));
}

void TForm2::ShowPicture(const QString& path)
{
    Q_UNUSED(path)
}
