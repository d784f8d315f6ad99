/*
 * Declares an options dialog that keeps the TForm1 pointer it is given.
 */
#pragma once

#include <QDialog>

class TForm1;

// The options dialog.
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm3(TForm1* form1, QWidget* parent = nullptr);

private:
    TForm1* m_form1;
};
