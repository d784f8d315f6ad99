#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class LinkLabel;

// The About dialog: the icon, version strings, path, date and size of a file. It is a window of its own; its
// owner (not its parent) decides whether it opens at all.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog opens only when the owner is a window.
    explicit AboutDialog(QObject* owner = nullptr);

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

    // The file described.
    QString Filename() const { return m_filename; }
    void SetFilename(const QString& filename) { m_filename = filename; }
    // Fills the dialog for Filename and shows it modally; returns when it is closed, at once when it is not
    // shown (no window owner, no such file, unreadable version data) or when it is open already (it is
    // refreshed).
    void openDialog();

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
    // Fills the version labels; false when the version data cannot be read although the file has some.
    bool FillVersionStrings();

    QPointer<QObject> m_owner;
    QString m_filename;
    std::function<void(const QUrl&)> m_opener;
};
