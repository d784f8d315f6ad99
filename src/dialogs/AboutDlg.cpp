/*
 * Builds the fixed-size About window at pixel coordinates and answers its two controls. The
 * constructor leaves the text labels empty, for TAPropos to fill before it runs the dialog. A
 * click on the link turns its caption into an address and passes it to m_opener, which SetOpener
 * can replace. SizeText and Banner need no dialog: one words a file size, the other draws the
 * strip at the top.
 */
#include "AboutDlg.h"

#include "listview/FileManager.h"

#include "app/VersionResource.h"
#include "controls/URLLink.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int ClientWidth = 410;
constexpr int ClientHeight = 280;
// One pixel wider than the client area, so the banner's last column falls outside the window.
constexpr int BannerWidth = 411;
constexpr int BannerHeight = 77;
constexpr int BandHeight = 5;

// Fonts named by their classic faces, with look-alikes that a Linux desktop is likely to have.
QFont MakeFont(const QStringList& families, int pixelSize, bool bold = false)
{
    QFont font;
    font.setFamilies(families);
    // A size in pixels does not follow the screen's DPI, which keeps the text in proportion to the
    // fixed label rectangles.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont ArialFont(int pixelSize)
{
    return MakeFont({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")},
                    pixelSize);
}

// The parent owns the label. A null font leaves it with the one inherited from the parent; a given
// font is copied, so the pointer need only last for the call.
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

} // namespace

TAbout::TAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("A Propos"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The positions below are absolute, with no layout to move them, so the window must not be
    // resized.
    setFixedSize(ClientWidth, ClientHeight);
    setFont(
        MakeFont({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")}, 11));
    setWindowIcon(QPixmap::fromImage(VersionResource::Icon()));

    // Created first, so it lies at the bottom: siblings made later are stacked above it, and
    // Label1 and Label2 are drawn over the banner.
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(QPixmap::fromImage(Banner()));
    Image2->setGeometry(0, 0, BannerWidth, BannerHeight);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 16, 32, 32);
    Image1->setAttribute(Qt::WA_TranslucentBackground);

    const QFont company = MakeFont({QStringLiteral("Trebuchet MS"), QStringLiteral("DejaVu Sans")}, 19, true);
    const QFont product = MakeFont({QStringLiteral("Haettenschweiler"), QStringLiteral("Impact"),
                                    QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")},
                                   48, true);
    const QFont arial13 = ArialFont(13);
    const QFont arial12 = ArialFont(12);
    // The text column starts at x = 80 and is 326 wide, ending 4 pixels short of the 410-pixel
    // client width. Label1 and Label2 overlap in height, from y = 17 to 24.
    Label1 = MakeLabel(this, "Label1", QRect(80, 1, 326, 24), &company);
    Label2 = MakeLabel(this, "Label2", QRect(80, 17, 326, 59), &product);
    Label3 = MakeLabel(this, "Label3", QRect(80, 88, 326, 16), &arial13);
    Label4 = MakeLabel(this, "Label4", QRect(80, 104, 326, 16), &arial13);
    Label5 = MakeLabel(this, "Label5", QRect(80, 120, 326, 15), &arial12);
    Label6 = MakeLabel(this, "Label6", QRect(80, 136, 326, 15), &arial12);
    Label8 = MakeLabel(this, "Label8", QRect(80, 152, 326, 15), &arial12);
    Label9 = MakeLabel(this, "Label9", QRect(80, 168, 326, 15), &arial12);
    // The path and date lines pass no font and so keep the dialog's 11-pixel one.
    Label7 = MakeLabel(this, "Label7", QRect(80, 190, 326, 15), nullptr);
    Label10 = MakeLabel(this, "Label10", QRect(80, 205, 326, 15), nullptr);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(80, 227, 326, 3);

    URLLink1 = new TURLLink(this);
    URLLink1->setObjectName(QStringLiteral("URLLink1"));
    // Only a starting size: TAPropos fits the link to its caption whenever that changes.
    URLLink1->setGeometry(80, 230, 68, 15);
    QFont link = arial12;
    QPalette palette = URLLink1->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    URLLink1->setPalette(palette);
    URLLink1->setFont(link);
    // The link already has its own copy of the plain font, so underlining this variable now
    // affects only the focus font set next.
    link.setUnderline(true);
    URLLink1->SetFocusFont(link);
    URLLink1->setCursor(Qt::PointingHandCursor);
    URLLink1->setAttribute(Qt::WA_TranslucentBackground);
    // Capturing this is sound because the link is a child of the dialog and is destroyed with it.
    URLLink1->SetOnClick([this] { URLLink1Click(); });

    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(330, 250, 75, 25);
    // As the default button it also answers the Enter key.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TAbout::Button1Click);

    Image1->raise();
    m_opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(ClientWidth / 2, ClientHeight / 2));
}

void TAbout::Button1Click()
{
    // Closing a visible QDialog rejects it, which ends the exec() that TAPropos is waiting in.
    close();
}

void TAbout::URLLink1Click()
{
    // The desktop's answer is not examined.
    if (m_opener)
        m_opener(QUrl(QStringLiteral("http://") + URLLink1->text() + QLatin1Char('/')));
}

void TAbout::SetOpener(std::function<void(const QUrl&)> opener)
{
    // An empty function is accepted and makes a click on the link do nothing.
    m_opener = std::move(opener);
}

QString TAbout::SizeText(qint32 size)
{
    // The status bar's size text, but with the lowest range's unit set apart by four blanks.
    QString text = FormatFileSize(size);
    // Replaces the ending by position, so the same characters earlier in the text would stay.
    // Sizes whose text ends otherwise are returned unchanged.
    if (text.endsWith(SizeUnits[0]))
        text.replace(text.size() - SizeUnits[0].size(), SizeUnits[0].size(), QStringLiteral("    o"));
    return text;
}

QImage TAbout::Banner()
{
    QImage banner(BannerWidth, BannerHeight, QImage::Format_RGB888);
    // A new QImage holds undefined pixels, so the white must be laid down before the band is
    // painted.
    banner.fill(Qt::white);
    QPainter painter(&banner);
    // Runs from left to right only, since both ends have y = 0: dark blue at the left edge, light
    // blue at the right, about (48, 80, 191) halfway.
    QLinearGradient gradient(0, 0, BannerWidth, 0);
    gradient.setColorAt(0, QColor(0, 0, 128));
    gradient.setColorAt(1, QColor(96, 160, 255));
    // The band starts at 77 - 5 = 72 and fills rows 72 to 76, the last five of the banner.
    painter.fillRect(0, BannerHeight - BandHeight, BannerWidth, BandHeight, gradient);
    return banner;
}
