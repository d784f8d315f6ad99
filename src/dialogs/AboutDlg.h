#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class TURLLink;

// The About dialog: the icon, version strings, path, date and size of a file. TAPropos fills and opens it.
class TAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TAbout(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    TURLLink* URLLink1 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Image2 = nullptr;

    // The dialog's own copy of the file name, for the path and date lines.
    QString Filename() const { return m_filename; }
    void SetFilename(const QString& filename) { m_filename = filename; }

    void Button1Click();
    // Opens "http://" + the link's caption + "/".
    void URLLink1Click();
    // How addresses reach the desktop (QDesktopServices by default); tests replace it.
    void SetOpener(std::function<void(const QUrl&)> opener);

    // The size line's text: the rule of the status bar's size, for a 32-bit size (-1 when the file was not
    // found), with "    o" for the bytes.
    static QString SizeText(qint32 size);
    // The banner along the top: white, with a blue gradient band along its bottom edge.
    static QImage Banner();

private:
    QString m_filename;
    std::function<void(const QUrl&)> m_opener;
};
