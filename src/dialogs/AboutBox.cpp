/*
 * Gathers a file's icon, version strings, path, date and size into an About dialog and runs it
 * modally. OpenDlg leads: it blanks the labels, returns early if the owner or the file will not
 * do, and leaves the version labels to FillVersionStrings, whose false result keeps the dialog
 * from opening. The name must be set beforehand, as both this object and the dialog read the file
 * through their own copies of it.
 */
#include "AboutBox.h"

#include "AboutDialog.h"
#include "controls/LinkLabel.h"
#include "platform/DateTime.h"
#include "platform/FileAccess.h"
#include "platform/FormatDateTime.h"
#include "platform/MinimizeName.h"
#include "platform/Paths.h"
#include "platform/VersionInfo.h"

#include <QLabel>
#include <QWidget>

namespace {

// The file's size as a 32-bit signed number, -1 when there is no such file.
qint32 FileSize(const QString& path)
{
    const std::optional<FileAccess::Info> info = FileAccess::Stat(path);
    if (!info)
        return -1;
    // Sizes wrap at 4 GiB: a file of 5 GiB is reported as 1 GiB, and one from 2 GiB up to just
    // under 4 GiB comes out negative.
    return qint32(quint32(quint64(info->size) & 0xFFFFFFFFu));
}

// The file's last-write time in local time, at the two-second resolution of packed file dates; 0 when there is no
// such file.
TDateTime FileDate(const QString& path)
{
    const std::optional<FileAccess::Info> info = FileAccess::Stat(path);
    if (!info)
        return 0;
    QDateTime time = info->modified.toLocalTime();
    const QTime clock = time.time();
    // Packed file dates count seconds in steps of two, so 10:15:59 becomes 10:15:58; the fraction
    // of a second is dropped as well.
    time.setTime(QTime(clock.hour(), clock.minute(), clock.second() & ~1));
    return DateTime::FromQDateTime(time);
}

} // namespace

// The dialog is created without a parent widget, so m_about alone owns and deletes it.
AboutBox::AboutBox(QObject* owner) : QObject(owner), m_about(std::make_unique<AboutDialog>())
{
    setObjectName(QStringLiteral("aboutBox"));
}

// Defaulted here and not in the header, where AboutDialog is only declared: unique_ptr needs the
// complete type to delete it.
AboutBox::~AboutBox() = default;

void AboutBox::SetFilename(const QString& filename)
{
    m_filename = filename;
    if (m_about)
        m_about->SetFilename(filename);
}

void AboutBox::OpenDlg()
{
    AboutDialog* about = m_about.get();
    // Every label that FillVersionStrings may skip is blanked here, so nothing of an earlier file
    // shows through. The path and date lines are overwritten further down instead.
    for (QLabel* label :
         {about->companyLabel, about->productLabel, about->descriptionLabel, about->versionLabel, about->copyrightLabel,
          about->commentsLabel, static_cast<QLabel*>(about->webLink), about->originalNameLabel, about->trademarksLabel})
        label->clear();
    // Fits the link to its now empty caption, so that it does not keep the width of the old one.
    about->webLink->adjustSize();

    const auto* owner = qobject_cast<const QWidget*>(parent());
    if (!owner || !owner->isWindow() || !Paths::FileExists(m_filename))
        return;

    const QImage icon = VersionInfo::FileIcon(m_filename);
    if (icon.isNull())
        about->iconLabel->clear();
    else
        about->iconLabel->setPixmap(
            QPixmap::fromImage(icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));

    if (!FillVersionStrings())
        return;

    // The path is shortened to the label's width less 10 pixels, measured in the label's own font.
    about->pathLabel->setText(
        MinimizeName(about->Filename(), about->pathLabel->fontMetrics(), about->pathLabel->width() - 10));
    const QString path = about->Filename();
    // FileDate and FileSize each look the file up again, so one that vanishes after the check
    // above yields 0 and -1 here.
    about->dateSizeLabel->setText(FormatDateTime(QStringLiteral("c"), FileDate(path)) + QStringLiteral(" (") +
                                  AboutDialog::SizeText(FileSize(path)) + QLatin1Char(')'));

    if (!about->isVisible())
        about->exec();
}

// Reads in a fixed order: the whole version block, its root as a test, the first translation, then
// the strings of the table that translation names. Other translations are not tried when a string
// is missing.
bool AboutBox::FillVersionStrings()
{
    AboutDialog* about = m_about.get();
    const QByteArray data = VersionInfo::FileVersionData(m_filename);
    // No version data: the version lines stay empty and the dialog still opens.
    if (data.isEmpty())
        return true;
    if (!VersionInfo::QueryValue(data, QStringLiteral("\\")))
        return false;
    const auto translation = VersionInfo::QueryValue(data, QStringLiteral("\\VarFileInfo\\Translation"));
    // Four bytes hold one translation: a 16-bit language followed by a 16-bit code page.
    if (!translation || translation->bytes.size() < 4)
        return false;
    // Going through quint8 prevents sign extension of bytes from 0x80 up before they are shifted
    // and combined.
    const auto byte = [&](int i) { return quint32(quint8(translation->bytes[i])); };
    // The low byte comes first: 0C 04 B0 04 gives 0x040C and 0x04B0, hence the table 040C04B0. The
    // zero padding matters, since the name needs four digits for each number.
    const quint32 language = byte(0) | byte(1) << 8;
    const quint32 codePage = byte(2) | byte(3) << 8;
    // The first translation's language and code page, as eight upper-case hexadecimal digits.
    const QString table =
        QStringLiteral("\\StringFileInfo\\") +
        QStringLiteral("%1%2").arg(language, 4, 16, QLatin1Char('0')).arg(codePage, 4, 16, QLatin1Char('0')).toUpper() +
        QLatin1Char('\\');

    // The switch below goes by position in this array, so a key moved or inserted here needs its
    // case moved too.
    static const char* const Keys[] = {"CompanyName",      "ProductName",    "FileDescription", "ProductVersion",
                                       "FileVersion",      "LegalCopyright", "Comments",        "InternalName",
                                       "OriginalFilename", "LegalTrademarks"};
    for (int index = 0; index < 10; ++index) {
        const auto value = VersionInfo::QueryValue(data, table + QLatin1String(Keys[index]));
        // A missing or empty string is no error: its label stays blank and the loop goes on.
        if (!value || value->length <= 0)
            continue;
        const QString text = VersionInfo::ValueText(*value);
        switch (index) {
        case 0:
            about->companyLabel->setText(text);
            break;
        case 1:
            about->productLabel->setText(text);
            break;
        case 2:
            about->descriptionLabel->setText(text);
            break;
        case 3:
            about->versionLabel->setText(QStringLiteral("Version ") + text);
            break;
        case 4:
            about->versionLabel->setText(about->versionLabel->text() + QStringLiteral(" (Build ") + text +
                                         QLatin1Char(')'));
            break;
        case 5:
            about->copyrightLabel->setText(text);
            break;
        case 6:
            about->commentsLabel->setText(text);
            break;
        case 7:
            about->webLink->setText(text);
            // The caption has just changed, so the link is fitted to it again.
            about->webLink->adjustSize();
            break;
        case 8:
            about->originalNameLabel->setText(text);
            break;
        case 9:
            about->trademarksLabel->setText(text);
            break;
        }
    }
    return true;
}
