#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class LinkLabel;

// The About dialog: the icon, version strings, path, date and size of a file. AboutBox fills and opens it.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* iconLabel = nullptr;
    QPushButton* okButton = nullptr;
    QLabel* companyLabel = nullptr;
    QLabel* productLabel = nullptr;
    QFrame* separatorLine = nullptr;
    QLabel* descriptionLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* copyrightLabel = nullptr;
    QLabel* commentsLabel = nullptr;
    QLabel* originalNameLabel = nullptr;
    QLabel* trademarksLabel = nullptr;
    LinkLabel* webLink = nullptr;
    QLabel* pathLabel = nullptr;
    QLabel* dateSizeLabel = nullptr;
    QLabel* bannerLabel = nullptr;

    // The dialog's own copy of the file name, for the path and date lines.
    QString Filename() const { return m_filename; }
    void SetFilename(const QString& filename) { m_filename = filename; }

    void okClicked();
    // Opens "http://" + the link's caption + "/".
    void openWebLink();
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
