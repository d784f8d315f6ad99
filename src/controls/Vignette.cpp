#include "Vignette.h"

#include "ImageEffects.h"
#include "platform/BmpReader.h"
#include "platform/Frame3D.h"
#include "platform/FreedMemory.h"
#include "platform/JpegDecoder.h"
#include "platform/MinimizeName.h"
#include "platform/NearestStretch.h"

#include <QApplication>
#include <QPainter>

#include <cmath>

TVignette::TVignette(QWidget* parent) : QWidget(parent)
{
    // Every pixel comes from the off-screen picture: nothing needs erasing beneath the control.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 100);
    update();
}

TVignette::~TVignette() = default;

QString TVignette::PixelFormatText(::PixelFormat format)
{
    switch (format) {
    case ::PixelFormat::Bits1:
        return QStringLiteral("2");
    case ::PixelFormat::Bits4:
        return QStringLiteral("16");
    case ::PixelFormat::Bits8:
        return QStringLiteral("256");
    case ::PixelFormat::Bits15:
        return QStringLiteral("32k");
    case ::PixelFormat::Bits16:
        return QStringLiteral("64k");
    case ::PixelFormat::Bits24:
        return QStringLiteral("16M");
    case ::PixelFormat::Bits32:
        return QStringLiteral("4G");
    case ::PixelFormat::Device:
    case ::PixelFormat::Custom:
        break;
    }
    return QStringLiteral("?");
}

void TVignette::SetFilename(const QString& value)
{
    if (CheckWhileHidden(value)) {
        m_filename = value;
        update();
        RaiseChange();
        return;
    }
    const bool loaded = LoadPicture(value);
    m_filename = loaded ? value : QString();
    UpdateViews();
    ReleaseIfHidden();
    update();
    RaiseChange();
}

bool TVignette::LoadPicture(const QString& fileName)
{
    m_unchecked = false;
    m_beforeUnchecked.clear();
    // After a failure the bitmap holds what the loader left, normally the previous picture.
    if (!m_released)
        return LoadImageToBitmap(fileName, m_picture);
    m_released = false;
    // A successful load replaces the whole bitmap, so the released picture is not needed for it.
    Bitmap loaded;
    if (LoadImageToBitmap(fileName, loaded)) {
        m_picture = std::move(loaded);
        return true;
    }
    loaded.Clear();
    // A failed load leaves its remains over the previous picture: read that one back (Filename still names it)
    // and fail on it again, so the leftover is what a control that kept its picture would show.
    LoadImageToBitmap(m_filename, m_picture);
    return LoadImageToBitmap(fileName, m_picture);
}

void TVignette::UpdateViews()
{
    m_imageWidth = m_picture.Width();
    m_imageHeight = m_picture.Height();
    // An empty bitmap has no pixel layout of its own, whatever file it came from.
    m_pixelFormat = PixelFormatText(m_picture.IsEmpty() ? ::PixelFormat::Device : m_picture.Format());
}

void TVignette::RaiseChange()
{
    if (OnChange)
        OnChange(this);
    Q_EMIT Change();
}

void TVignette::SetReleaseWhileHidden(bool value)
{
    m_releaseWhileHidden = value;
    if (value)
        ReleaseIfHidden();
    else
        RestorePicture();
}

bool TVignette::CheckWhileHidden(const QString& fileName)
{
    // The pixels would be freed at once, so nothing is decoded while the control is hidden: the header gives the
    // size and refuses what no decode would take, and the data is decoded when the control is shown, which then
    // ends as a load would have (see RestorePicture). A header that is refused goes through the full load, which
    // decides what is left over.
    if (!m_releaseWhileHidden || isVisible())
        return false;
    QSize size;
    // What the loader gives the picture.
    ::PixelFormat format = ::PixelFormat::Bits24;
    switch (ImageEffects::KindOf(fileName)) {
    case ImageEffects::PictureKind::Jpeg:
        if (JpegDecoder::CheckFull(fileName, &size) != JpegDecoder::Status::Ok)
            return false;
        break;
    case ImageEffects::PictureKind::Bmp: {
        int width = 0;
        int height = 0;
        if (!BmpReader::ReadHeader(fileName, width, height, format))
            return false;
        size = QSize(width, height);
        break;
    }
    case ImageEffects::PictureKind::None:
        return false;
    }
    if (size.isEmpty())
        return false;
    const bool held = !m_picture.Image().isNull();
    m_picture.Clear();
    if (held)
        ReturnFreedMemory();
    m_released = true;
    m_beforeUnchecked = m_filename;
    m_unchecked = true;
    m_imageWidth = size.width();
    m_imageHeight = size.height();
    m_pixelFormat = PixelFormatText(format);
    return true;
}

void TVignette::ReleaseIfHidden()
{
    // An empty Filename means the bitmap holds a failed load's leftover, which no file gives back.
    if (!m_releaseWhileHidden || m_released || isVisible() || m_filename.isEmpty())
        return;
    m_picture.Clear();
    m_released = true;
    ReturnFreedMemory();
}

void TVignette::RestorePicture()
{
    if (!m_released)
        return;
    m_released = false;
    const int width = m_imageWidth;
    const int height = m_imageHeight;
    const QString format = m_pixelFormat;
    // The file may have gone or changed while the picture was released, or its data, never decoded, may fail:
    // the outcome is then that of a load, which leaves its remains over the previous picture.
    const bool unchecked = m_unchecked;
    m_unchecked = false;
    if (!LoadImageToBitmap(m_filename, m_picture)) {
        if (unchecked && !m_beforeUnchecked.isEmpty()) {
            m_picture.Clear();
            LoadImageToBitmap(m_beforeUnchecked, m_picture);
            LoadImageToBitmap(m_filename, m_picture);
        }
        m_filename.clear();
    }
    m_beforeUnchecked.clear();
    UpdateViews();
    if (m_filename.isEmpty() || m_imageWidth != width || m_imageHeight != height || m_pixelFormat != format) {
        update();
        RaiseChange();
    }
}

void TVignette::SetMarge(quint8 value)
{
    m_marge = value;
    update();
}

void TVignette::SetSelected(bool value)
{
    m_selected = value;
    update();
}

void TVignette::SetTextVisible(bool value)
{
    m_textVisible = value;
    update();
}

void TVignette::SetColor(TColor value)
{
    m_color = value;
    update();
}

QImage TVignette::Render()
{
    const int w = width();
    const int h = height();
    const int m = m_marge;
    if (w <= 0 || h <= 0)
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    RestorePicture();

    const QColor brush = ToQColor(m_selected ? clHighlight : m_color);
    const QColor text = ToQColor(m_selected ? clHighlightText : clWindowText);

    QPainter painter(&image);
    // The caption is drawn in the application's default font, whatever font the control was given, and in
    // plain pixels: each text pixel is either the text colour or the brush.
    QFont captionFont = QApplication::font();
    captionFont.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(captionFont);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(image.rect(), brush);

    const QFontMetrics metrics = painter.fontMetrics();
    const QString caption = MinimizeName(m_filename, metrics, w - 2 * m);
    int captionHeight = 0;
    if (m_textVisible) {
        const int textWidth = metrics.horizontalAdvance(caption);
        const int textHeight = metrics.height();
        captionHeight = textHeight + 2 * m;
        const int x = w / 2 - textWidth / 2;
        const int y = h - captionHeight;
        // Opaque text: its cell is filled with the brush first.
        painter.fillRect(QRect(x, y, textWidth, textHeight), brush);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(text);
        painter.drawText(QPoint(x, y + metrics.ascent()), caption);
    }
    painter.end();

    const int pw0 = m_picture.Width();
    const int ph0 = m_picture.Height();
    if (pw0 > 0 && ph0 > 0) {
        // The picture is fitted into a square, not into the whole free area above the caption.
        const int side = h - captionHeight < w ? h - captionHeight - 2 * m : w - 2 * m;
        int pw = side;
        int ph = side;
        if (pw0 >= ph0)
            ph = int(std::trunc(static_cast<long double>(ph0) / pw0 * side));
        else
            pw = int(std::trunc(static_cast<long double>(pw0) / ph0 * side));
        const int top = (h - captionHeight - ph) / 2;
        const int left = (w - pw) / 2;
        // A control too small for the square gives an empty or inverted rectangle: nothing is drawn in it.
        const QRect pictureRect(left, top, pw, ph);
        NearestStretch::Draw(image, pictureRect, m_picture.Image());
        Frame3D(image, pictureRect, qRgb(128, 128, 128), qRgb(255, 255, 255));
    }
    Frame3D(image, image.rect(), qRgb(0, 0, 0), qRgb(255, 255, 255));
    // Drawn into an image while hidden: the picture goes again.
    ReleaseIfHidden();
    return image;
}

void TVignette::paintEvent(QPaintEvent*)
{
    // Paints never nest (nothing here runs the event loop), so the newest paint is always the one shown.
    const QImage image = Render();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
}

void TVignette::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    RestorePicture();
}

void TVignette::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window minimised by the window system stays visible and keeps its picture.
    ReleaseIfHidden();
}
