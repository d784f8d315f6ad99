#pragma once

#include <QWidget>

class TForm1;

// The full-screen viewer.
class TForm2 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm2(TForm1* form1, QWidget* parent = nullptr);

    // Shows a picture while the viewer is open.
    void ShowPicture(const QString& path);

    // 0 never opened, 2 open, 1 closing or closed.
    int ModalResult = 0;

private:
    TForm1* m_form1;
};
