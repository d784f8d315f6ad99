/*
 * Lays out a fixed-size window once, in the constructor, and refills it from a file's version data
 * each time openDialog runs. SetFilename has to come first, since the icon, the version strings,
 * the path and the size line are all read through m_filename. openDialog empties the version
 * lines, checks the owner and the file, lets FillVersionStrings write the labels, and only then
 * adds the path line and shows the window. A click on the link goes through m_opener, which can be
 * exchanged.
 */
#include "AboutDialog.h"

#include "DateTimeText.h"
#include "FileManager.h"
#include "VersionResource.h"
#include "controls/LinkLabel.h"
#include "controls/PathElider.h"
#include "formats/VersionInfo.h"
#include "platform/FileAccess.h"
#include "platform/Paths.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

// All in pixels. The banner is one pixel wider than the client area, so its last column falls
// outside the window.
constexpr int ClientWidth = 410;
constexpr int ClientHeight = 280;
constexpr int BannerWidth = 411;
constexpr int BannerHeight = 77;
constexpr int BandHeight = 5;

// Fonts named by their classic faces, with look-alikes that a Linux desktop is likely to have.
QFont MakeFont(const QStringList& families, int pixelSize, bool bold = false)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont ArialFont(int pixelSize)
{
    return MakeFont({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")},
                    pixelSize);
}

// The label belongs to parent, which deletes it. A null font leaves the label with the font it
// inherits from the dialog.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& bounds, const QFont* font)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(bounds);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAttribute(Qt::WA_TranslucentBackground);
    if (font)
        label->setFont(*font);
    return label;
}

// The file's size as a 32-bit signed number, -1 when there is no such file.
qint32 FileSize(const QString& path)
{
    const std::optional<FileAccess::Info> info = FileAccess::Stat(path);
    if (!info)
        return -1;
    // Keeps the low 32 bits and reads them as signed: 2,147,483,648 bytes becomes -2,147,483,648.
    return qint32(quint32(quint64(info->size) & 0xFFFFFFFFu));
}

} // namespace

// The owner is not passed to QDialog, so it neither parents nor deletes the dialog. It is held in
// a QPointer, which turns null when the owner is destroyed; openDialog then refuses to open.
AboutDialog::AboutDialog(QObject* owner) : m_owner(owner)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("A Propos"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    setFont(
        MakeFont({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")}, 11));
    setWindowIcon(QPixmap::fromImage(VersionResource::Icon()));

    // Created before the other children, so the banner lies at the bottom of the stack and the
    // labels placed over it stay visible.
    bannerLabel = new QLabel(this);
    bannerLabel->setObjectName(QStringLiteral("bannerLabel"));
    bannerLabel->setPixmap(QPixmap::fromImage(Banner()));
    bannerLabel->setGeometry(0, 0, BannerWidth, BannerHeight);
    iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setGeometry(16, 16, 32, 32);
    iconLabel->setAttribute(Qt::WA_TranslucentBackground);

    const QFont company = MakeFont({QStringLiteral("Trebuchet MS"), QStringLiteral("DejaVu Sans")}, 19, true);
    const QFont product = MakeFont({QStringLiteral("Haettenschweiler"), QStringLiteral("Impact"),
                                    QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")},
                                   48, true);
    const QFont arial13 = ArialFont(13);
    const QFont arial12 = ArialFont(12);
    companyLabel = MakeLabel(this, "companyLabel", QRect(80, 1, 326, 24), &company);
    productLabel = MakeLabel(this, "productLabel", QRect(80, 17, 326, 59), &product);
    descriptionLabel = MakeLabel(this, "descriptionLabel", QRect(80, 88, 326, 16), &arial13);
    versionLabel = MakeLabel(this, "versionLabel", QRect(80, 104, 326, 16), &arial13);
    copyrightLabel = MakeLabel(this, "copyrightLabel", QRect(80, 120, 326, 15), &arial12);
    commentsLabel = MakeLabel(this, "commentsLabel", QRect(80, 136, 326, 15), &arial12);
    originalNameLabel = MakeLabel(this, "originalNameLabel", QRect(80, 152, 326, 15), &arial12);
    trademarksLabel = MakeLabel(this, "trademarksLabel", QRect(80, 168, 326, 15), &arial12);
    pathLabel = MakeLabel(this, "pathLabel", QRect(80, 190, 326, 15), nullptr);
    dateSizeLabel = MakeLabel(this, "dateSizeLabel", QRect(80, 205, 326, 15), nullptr);

    separatorLine = new QFrame(this);
    separatorLine->setObjectName(QStringLiteral("separatorLine"));
    separatorLine->setFrameShape(QFrame::HLine);
    separatorLine->setFrameShadow(QFrame::Sunken);
    separatorLine->setGeometry(80, 227, 326, 3);

    webLink = new LinkLabel(this);
    webLink->setObjectName(QStringLiteral("webLink"));
    webLink->setGeometry(80, 230, 68, 15);
    // setFont stores a copy, so underlining link further down changes only the font handed to
    // SetFocusFont, not the normal one.
    QFont link = arial12;
    QPalette palette = webLink->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    webLink->setPalette(palette);
    webLink->setFont(link);
    link.setUnderline(true);
    webLink->SetFocusFont(link);
    webLink->setCursor(Qt::PointingHandCursor);
    webLink->setAttribute(Qt::WA_TranslucentBackground);
    webLink->SetOnClick([this] { openWebLink(); });

    okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(330, 250, 75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &AboutDialog::okClicked);

    // Puts the icon above every other child, whatever order they were created in.
    iconLabel->raise();
    // The default way to open an address, in force until SetOpener replaces it.
    m_opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(ClientWidth / 2, ClientHeight / 2));
}

void AboutDialog::openDialog()
{
    // FillVersionStrings writes only the lines the file has a value for, so without this the texts
    // of the file shown before would remain.
    for (QLabel* label : {companyLabel, productLabel, descriptionLabel, versionLabel, copyrightLabel, commentsLabel,
                          static_cast<QLabel*>(webLink), originalNameLabel, trademarksLabel})
        label->clear();
    // Fits the link to its now empty caption; FillVersionStrings fits it again when it sets a new
    // one.
    webLink->adjustSize();

    // The cast gives null for a missing or destroyed owner and for one that is not a widget;
    // isWindow also turns away a widget embedded in another.
    const auto* owner = qobject_cast<const QWidget*>(m_owner.data());
    if (!owner || !owner->isWindow() || !Paths::FileExists(m_filename))
        return;

    // The icon keeps its proportions inside the 32 x 32 square: 48 x 24 becomes 32 x 16.
    const QImage icon = VersionInfo::FileIcon(m_filename);
    if (icon.isNull())
        iconLabel->clear();
    else
        iconLabel->setPixmap(QPixmap::fromImage(icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));

    // On false the path and size lines are not touched, and a dialog that is not yet open stays
    // closed.
    if (!FillVersionStrings())
        return;

    pathLabel->setText(PathElider::elideFolders(Filename(), pathLabel->fontMetrics(), pathLabel->width() - 10));
    const QString path = Filename();
    dateSizeLabel->setText(DateTimeText::Numeric(GetFileDate(path)) + QStringLiteral(" (") +
                           AboutDialog::SizeText(FileSize(path)) + QLatin1Char(')'));

    // exec runs its own event loop until the window closes, so a call made while the dialog is
    // open must not start a second one.
    if (!isVisible())
        exec();
}

// Works in three steps: check that the block has a root value, build the string table's path from
// the first translation, then look up ten keys in that table.
bool AboutDialog::FillVersionStrings()
{
    const QByteArray data = VersionInfo::FileVersionData(m_filename);
    // No version data: the version lines stay empty and the dialog still opens.
    if (data.isEmpty())
        return true;
    // Only the presence of the root value matters here; its content is not used.
    if (!VersionInfo::QueryValue(data, QStringLiteral("\\")))
        return false;
    const auto translation = VersionInfo::QueryValue(data, QStringLiteral("\\VarFileInfo\\Translation"));
    // The language and the code page take two bytes each.
    if (!translation || translation->bytes.size() < 4)
        return false;
    // The step through quint8 keeps a byte such as 0xE4 from widening to 0xFFFFFFE4 where char is
    // signed.
    const auto byte = [&](int i) { return quint32(quint8(translation->bytes[i])); };
    // Low byte first: the bytes 0C 04 B0 04 give language 0x040C and code page 0x04B0, hence the
    // table "\StringFileInfo\040C04B0\".
    const quint32 language = byte(0) | byte(1) << 8;
    const quint32 codePage = byte(2) | byte(3) << 8;
    // The first translation's language and code page, as eight upper-case hexadecimal digits.
    const QString table =
        QStringLiteral("\\StringFileInfo\\") +
        QStringLiteral("%1%2").arg(language, 4, 16, QLatin1Char('0')).arg(codePage, 4, 16, QLatin1Char('0')).toUpper() +
        QLatin1Char('\\');

    // The position of a key is its case number in the switch below, so both have to change
    // together. ProductVersion must stay ahead of FileVersion, because case 4 appends to what case
    // 3 wrote.
    static const char* const Keys[] = {"CompanyName",      "ProductName",    "FileDescription", "ProductVersion",
                                       "FileVersion",      "LegalCopyright", "Comments",        "InternalName",
                                       "OriginalFilename", "LegalTrademarks"};
    for (int index = 0; index < 10; ++index) {
        const auto value = VersionInfo::QueryValue(data, table + QLatin1String(Keys[index]));
        // A missing or empty string leaves its label as openDialog cleared it.
        if (!value || value->length <= 0)
            continue;
        const QString text = VersionInfo::ValueText(*value);
        switch (index) {
        case 0:
            companyLabel->setText(text);
            break;
        case 1:
            productLabel->setText(text);
            break;
        case 2:
            descriptionLabel->setText(text);
            break;
        case 3:
            versionLabel->setText(QStringLiteral("Version ") + text);
            break;
        case 4:
            versionLabel->setText(versionLabel->text() + QStringLiteral(" (Build ") + text + QLatin1Char(')'));
            break;
        case 5:
            copyrightLabel->setText(text);
            break;
        case 6:
            commentsLabel->setText(text);
            break;
        case 7:
            // The file's InternalName serves as the link's caption, and openWebLink builds the
            // address from that caption.
            webLink->setText(text);
            webLink->adjustSize();
            break;
        case 8:
            originalNameLabel->setText(text);
            break;
        case 9:
            trademarksLabel->setText(text);
            break;
        }
    }
    return true;
}

void AboutDialog::okClicked()
{
    close();
}

void AboutDialog::openWebLink()
{
    // The desktop's answer is not examined.
    if (m_opener)
        m_opener(QUrl(QStringLiteral("http://") + webLink->text() + QLatin1Char('/')));
}

// An empty function is allowed: openWebLink then does nothing.
void AboutDialog::SetOpener(std::function<void(const QUrl&)> opener)
{
    m_opener = std::move(opener);
}

QString AboutDialog::SizeText(qint32 size)
{
    // The status bar's size text, but with the lowest range's unit set apart by four blanks.
    QString text = FormatFileSize(size);
    // Replaces the unit by its position at the end, so nothing earlier in the text can be hit.
    if (text.endsWith(SizeUnits[0]))
        text.replace(text.size() - SizeUnits[0].size(), SizeUnits[0].size(), QStringLiteral("    o"));
    return text;
}

QImage AboutDialog::Banner()
{
    QImage banner(BannerWidth, BannerHeight, QImage::Format_RGB888);
    banner.fill(Qt::white);
    QPainter painter(&banner);
    QLinearGradient gradient(0, 0, BannerWidth, 0);
    gradient.setColorAt(0, QColor(0, 0, 128));
    gradient.setColorAt(1, QColor(96, 160, 255));
    // The band fills the rows 72 to 76, running from dark blue at the left to light blue at the
    // right.
    painter.fillRect(0, BannerHeight - BandHeight, BannerWidth, BandHeight, gradient);
    return banner;
}
