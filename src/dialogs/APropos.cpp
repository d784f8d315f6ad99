/*
 * Describes a file in the About dialog. SetFilename comes first and stores the name twice: the
 * icon and version strings are read through this object's copy, the path, date and size through
 * the dialog's. OpenDlg then blanks the old texts, checks the owner and the file, fills the labels
 * and runs the dialog modally.
 */
#include "APropos.h"

#include "AboutDlg.h"
#include "controls/URLLink.h"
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
    // Keeps the low 32 bits and reads them as signed: 3,000,000,000 bytes become -1,294,967,296.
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
    // Clearing the lowest bit rounds odd seconds down, and the new QTime has no milliseconds:
    // 12:30:45.700 becomes 12:30:44.
    time.setTime(QTime(clock.hour(), clock.minute(), clock.second() & ~1));
    return DateTime::FromQDateTime(time);
}

} // namespace

TAPropos::TAPropos(QObject* owner) : QObject(owner), m_about(std::make_unique<TAbout>())
{
    setObjectName(QStringLiteral("APropos1"));
}

TAPropos::~TAPropos() = default;

void TAPropos::SetFilename(const QString& filename)
{
    m_filename = filename;
    if (m_about)
        m_about->SetFilename(filename);
}

void TAPropos::OpenDlg()
{
    TAbout* about = m_about.get();
    // Blanked first because a version key the new file lacks leaves its label untouched, and the
    // previous file's text would remain. Label7 and Label10 are not in the list; both are set
    // again before exec(). The cast gives the list one element type.
    for (QLabel* label : {about->Label1, about->Label2, about->Label3, about->Label4, about->Label5, about->Label6,
                          static_cast<QLabel*>(about->URLLink1), about->Label8, about->Label9})
        label->clear();
    about->URLLink1->adjustSize();

    const auto* owner = qobject_cast<const QWidget*>(parent());
    // A null parent or one that is not a widget also ends here, with the texts above already
    // blank.
    if (!owner || !owner->isWindow() || !Paths::FileExists(m_filename))
        return;

    const QImage icon = VersionInfo::FileIcon(m_filename);
    if (icon.isNull())
        about->Image1->clear();
    else
        about->Image1->setPixmap(
            QPixmap::fromImage(icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));

    if (!FillVersionStrings())
        return;

    about->Label7->setText(MinimizeName(about->Filename(), about->Label7->fontMetrics(), about->Label7->width() - 10));
    const QString path = about->Filename();
    about->Label10->setText(FormatDateTime(QStringLiteral("c"), FileDate(path)) + QStringLiteral(" (") +
                            TAbout::SizeText(FileSize(path)) + QLatin1Char(')'));

    // exec() blocks until the dialog closes. When the dialog is already open, only its texts are
    // refreshed and no second modal loop starts.
    if (!about->isVisible())
        about->exec();
}

// Both false returns come before the first label is written, so a failure leaves the version lines
// blank, never half filled.
bool TAPropos::FillVersionStrings()
{
    TAbout* about = m_about.get();
    const QByteArray data = VersionInfo::FileVersionData(m_filename);
    // No version data: the version lines stay empty and the dialog still opens.
    if (data.isEmpty())
        return true;
    // Only a test that the version block can be read; the root value itself is not used.
    if (!VersionInfo::QueryValue(data, QStringLiteral("\\")))
        return false;
    const auto translation = VersionInfo::QueryValue(data, QStringLiteral("\\VarFileInfo\\Translation"));
    if (!translation || translation->bytes.size() < 4)
        return false;
    // The cast to quint8 comes first because a plain char may be signed: 0xE4 would otherwise
    // widen to 0xFFFFFFE4 and spoil the code page.
    const auto byte = [&](int i) { return quint32(quint8(translation->bytes[i])); };
    // Each number is two bytes, low byte first: 09 04 E4 04 gives language 0x0409 and code page
    // 0x04E4, so the table is named 040904E4.
    const quint32 language = byte(0) | byte(1) << 8;
    const quint32 codePage = byte(2) | byte(3) << 8;
    // The first translation's language and code page, as eight upper-case hexadecimal digits.
    const QString table =
        QStringLiteral("\\StringFileInfo\\") +
        QStringLiteral("%1%2").arg(language, 4, 16, QLatin1Char('0')).arg(codePage, 4, 16, QLatin1Char('0')).toUpper() +
        QLatin1Char('\\');

    // The position of a key is its case number in the switch below, so the two must change
    // together, along with the loop's limit of 10. ProductVersion must stay ahead of FileVersion,
    // because the latter is appended to the former's label.
    static const char* const Keys[] = {"CompanyName",      "ProductName",    "FileDescription", "ProductVersion",
                                       "FileVersion",      "LegalCopyright", "Comments",        "InternalName",
                                       "OriginalFilename", "LegalTrademarks"};
    for (int index = 0; index < 10; ++index) {
        const auto value = VersionInfo::QueryValue(data, table + QLatin1String(Keys[index]));
        if (!value || value->length <= 0)
            continue;
        const QString text = VersionInfo::ValueText(*value);
        switch (index) {
        case 0:
            about->Label1->setText(text);
            break;
        case 1:
            about->Label2->setText(text);
            break;
        case 2:
            about->Label3->setText(text);
            break;
        case 3:
            about->Label4->setText(QStringLiteral("Version ") + text);
            break;
        case 4:
            about->Label4->setText(about->Label4->text() + QStringLiteral(" (Build ") + text + QLatin1Char(')'));
            break;
        case 5:
            about->Label5->setText(text);
            break;
        case 6:
            about->Label6->setText(text);
            break;
        case 7:
            // InternalName serves as the link's caption, from which the dialog builds the address
            // on a click.
            about->URLLink1->setText(text);
            about->URLLink1->adjustSize();
            break;
        case 8:
            about->Label8->setText(text);
            break;
        case 9:
            about->Label9->setText(text);
            break;
        }
    }
    return true;
}
