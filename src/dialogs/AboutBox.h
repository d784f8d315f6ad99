#pragma once

#include <QObject>
#include <QString>

#include <memory>

class AboutDialog;

// Describes a file in the About dialog: its icon, version strings, path, date and size. It owns the dialog,
// which exists, hidden, for as long as it does.
class AboutBox : public QObject
{
    Q_OBJECT

public:
    // The dialog opens only when the owner is a window.
    explicit AboutBox(QObject* owner);
    ~AboutBox() override;

    QString Filename() const { return m_filename; }
    void SetFilename(const QString& filename);
    // Fills the dialog for Filename and shows it modally; returns when it is closed, at once when it is not
    // shown (no window owner, no such file, unreadable version data) or when it is open already (it is
    // refreshed).
    void OpenDlg();

    AboutDialog* Form() const { return m_about.get(); }

private:
    // Fills the version labels; false when the version data cannot be read although the file has some.
    bool FillVersionStrings();

    QString m_filename;
    std::unique_ptr<AboutDialog> m_about;
};
