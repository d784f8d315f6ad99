#include "PreviewPanel.h"

#include "ShadeFrame.h"
#include "controls/PathElider.h"
#include "imaging/BmpReader.h"
#include "imaging/JpegDecoder.h"
#include "imaging/NearestStretch.h"
#include "imaging/PictureKind.h"
#include "platform/FreedMemory.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent)
{
    // Every pixel comes from the off-screen picture: nothing needs erasing beneath the control.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_clock = [] {
        return qint64(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    connect(m_settle, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    resize(100, 100);
    update();
}

PreviewPanel::~PreviewPanel() = default;

QString PreviewPanel::PixelFormatText(::PixelFormat format)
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

void PreviewPanel::SetFilename(const QString& value)
{
    if (CheckWhileHidden(value)) {
        m_filename = value;
        update();
        Q_EMIT Change();
        return;
    }
    // A file given while hidden and never decoded counts as shown: a failed load is drawn over it, and its own data
    // decides what that shows.
    const Shown previous = m_shown;
    const bool loaded = Load(value, previous);
    m_filename = loaded ? value : QString();
    UpdateViews();
    ReleaseIfHidden();
    update();
    Q_EMIT Change();
}

PreviewPanel::Sampled PreviewPanel::ReadShown(const QString& fileName, Shown& shown)
{
    shown = Shown();
    shown.file = fileName;
    shown.kind = PictureKindOf(fileName);
    QSize size;
    switch (shown.kind) {
    case PictureKind::Jpeg:
        // The limits of a whole decode apply, so that the same files are refused as when the picture was held whole.
        if (JpegDecoder::CheckFull(fileName, &size) != JpegDecoder::Status::Ok)
            return Sampled::HeaderFailed;
        // What the loader gives a JPEG.
        shown.format = ::PixelFormat::Bits24;
        break;
    case PictureKind::Bmp: {
        int width = 0;
        int height = 0;
        if (!BmpReader::ReadHeader(fileName, width, height, shown.format))
            return Sampled::HeaderFailed;
        size = QSize(width, height);
        break;
    }
    case PictureKind::None:
        return Sampled::HeaderFailed;
    }
    // A zero-length bitmap loads as an empty picture.
    if (size.isEmpty())
        size = QSize(0, 0);
    shown.natural = size;
    shown.kept = size;
    shown.size = size;
    return Sampled::Ok;
}

PreviewPanel::Sampled PreviewPanel::Sample(const Shown& shown, QImage& target, bool probe)
{
    if (target.isNull() || shown.file.isEmpty() || shown.natural.isEmpty())
        return Sampled::Ok;
    QVector<int> columns;
    QVector<int> rows;
    if (probe) {
        // Nothing of the picture shows, but its data must still decode: one pixel of the last row.
        columns = {0};
        rows = {shown.natural.height() - 1};
    } else {
        // The stretch over the whole (cut or widened) picture; only the columns and rows inside its kept part
        // come from the file, and they come first.
        columns = NearestStretch::SourceIndexes(target.width(), shown.size.width());
        rows = NearestStretch::SourceIndexes(target.height(), shown.size.height());
        const auto outside = [](const QVector<int>& indexes, int limit) {
            return std::find_if(indexes.begin(), indexes.end(), [limit](int index) { return index >= limit; });
        };
        columns.erase(outside(columns, shown.kept.width()), columns.end());
        rows.erase(outside(rows, shown.kept.height()), rows.end());
        if (columns.size() < target.width() || rows.size() < target.height())
            target.fill(Qt::black);
        if (columns.isEmpty() || rows.isEmpty())
            return Sampled::Ok;
    }
    const QRect rect(0, 0, int(columns.size()), int(rows.size()));
    QSize size;
    if (shown.kind == PictureKind::Bmp) {
        switch (BmpReader::DecodeSampled(shown.file, target, rect, columns, rows, &size)) {
        case BmpReader::Status::Ok:
            return Sampled::Ok;
        case BmpReader::Status::DataFailed:
            return size == shown.natural ? Sampled::DataFailed : Sampled::HeaderFailed;
        default:
            return Sampled::HeaderFailed;
        }
    }
    switch (JpegDecoder::DecodeSampled(shown.file, target, rect, columns, rows, &size)) {
    case JpegDecoder::Status::Ok:
        return Sampled::Ok;
    case JpegDecoder::Status::DataFailed:
        return size == shown.natural ? Sampled::DataFailed : Sampled::HeaderFailed;
    default:
        return Sampled::HeaderFailed;
    }
}

bool PreviewPanel::Load(const QString& fileName, const Shown& previous)
{
    m_unchecked = false;
    m_beforeUnchecked = Shown();
    m_released = false;
    Shown next;
    Sampled result = ReadShown(fileName, next);
    QImage held;
    if (result == Sampled::Ok && !next.size.isEmpty()) {
        const QRect rect = PictureRect(size(), CaptionHeight(), m_marge, next.size);
        held = QImage(rect.isEmpty() ? QSize(1, 1) : rect.size(), QImage::Format_RGB32);
        if (held.isNull())
            result = Sampled::HeaderFailed;
        else
            result = Sample(next, held, rect.isEmpty());
        if (rect.isEmpty())
            held = QImage();
    }
    if (result == Sampled::Ok) {
        m_shown = std::move(next);
        m_held = std::move(held);
        return true;
    }
    const Shown current = m_shown;
    m_shown = previous;
    if (result == Sampled::DataFailed && next.kind == PictureKind::Jpeg) {
        // The loader has resized the previous picture to the JPEG's size before its data failed: the previous
        // picture's top-left part stays, the rest is black.
        m_shown.size = next.size;
        m_shown.kept = previous.kept.boundedTo(next.size);
        m_shown.format = ::PixelFormat::Bits24;
    }
    if (!SameSource(current, m_shown))
        m_held = QImage();
    return false;
}

bool PreviewPanel::SameSource(const Shown& a, const Shown& b)
{
    return a.file == b.file && a.natural == b.natural && a.kept == b.kept && a.size == b.size;
}

QRect PreviewPanel::PictureRect(QSize control, int captionHeight, int marge, QSize picture)
{
    const int w = control.width();
    const int h = control.height();
    const int pw0 = picture.width();
    const int ph0 = picture.height();
    if (pw0 <= 0 || ph0 <= 0)
        return {};
    // The picture is fitted into a square, not into the whole free area above the caption.
    const int side = h - captionHeight < w ? h - captionHeight - 2 * marge : w - 2 * marge;
    int pw = side;
    int ph = side;
    if (pw0 >= ph0)
        ph = int(std::trunc(static_cast<long double>(ph0) / pw0 * side));
    else
        pw = int(std::trunc(static_cast<long double>(pw0) / ph0 * side));
    const int top = (h - captionHeight - ph) / 2;
    const int left = (w - pw) / 2;
    return QRect(left, top, pw, ph);
}

int PreviewPanel::CaptionHeight() const
{
    if (!m_textVisible)
        return 0;
    // Measured on an image, as the paint measures it.
    QImage device(1, 1, QImage::Format_RGB32);
    QFont captionFont = QApplication::font();
    captionFont.setStyleStrategy(QFont::NoAntialias);
    return QFontMetrics(captionFont, &device).height() + 2 * m_marge;
}

QRect PreviewPanel::HoldSampled(int captionHeight)
{
    QRect rect = PictureRect(size(), captionHeight, m_marge, m_shown.size);
    if (rect.isEmpty() || m_held.size() == rect.size())
        return rect;
    if (!m_held.isNull())
        m_lastResizeRead = m_clock();
    if (!m_filename.isEmpty() && m_shown.file == m_filename && m_shown.kept == m_shown.size) {
        // Read as a load of Filename reads it, so that a file that changed meanwhile ends as a load.
        RestorePicture(true);
        rect = PictureRect(size(), captionHeight, m_marge, m_shown.size);
        if (rect.isEmpty() || m_held.size() == rect.size())
            return rect;
    }
    // A leftover of a failed load (or a caption measured otherwise): sampled from the file it came from, black
    // where that file no longer gives it.
    m_held = QImage();
    QImage held(rect.size(), QImage::Format_RGB32);
    if (held.isNull())
        return rect;
    if (Sample(m_shown, held) != Sampled::Ok)
        held.fill(Qt::black);
    m_held = std::move(held);
    return rect;
}

void PreviewPanel::UpdateViews()
{
    m_imageWidth = m_shown.size.width();
    m_imageHeight = m_shown.size.height();
    // An empty bitmap has no pixel layout of its own, whatever file it came from.
    m_pixelFormat = PixelFormatText(m_shown.size.isEmpty() ? ::PixelFormat::Device : m_shown.format);
}

void PreviewPanel::SetReleaseWhileHidden(bool value)
{
    m_releaseWhileHidden = value;
    if (value)
        ReleaseIfHidden();
    else
        RestorePicture();
}

bool PreviewPanel::CheckWhileHidden(const QString& fileName)
{
    // The pixels would be freed at once, so nothing is decoded while the control is hidden: the header gives the
    // size and refuses what no decode would take, and the data is decoded when the control is shown, which then
    // ends as a load would have (see RestorePicture). A header that is refused goes through the load, which
    // decides what is left over.
    if (!m_releaseWhileHidden || isVisible())
        return false;
    Shown next;
    if (ReadShown(fileName, next) != Sampled::Ok || next.size.isEmpty())
        return false;
    const bool held = !m_held.isNull();
    m_held = QImage();
    if (held)
        ReturnFreedMemory();
    m_beforeUnchecked = m_shown;
    m_shown = std::move(next);
    m_released = true;
    m_unchecked = true;
    UpdateViews();
    return true;
}

void PreviewPanel::ReleaseIfHidden()
{
    if (!m_releaseWhileHidden || m_released || isVisible())
        return;
    const bool held = !m_held.isNull();
    m_held = QImage();
    m_released = true;
    if (held)
        ReturnFreedMemory();
}

void PreviewPanel::RestorePicture(bool force)
{
    if (!m_released && !force)
        return;
    m_released = false;
    const bool named = !m_filename.isEmpty();
    const int width = m_imageWidth;
    const int height = m_imageHeight;
    const QString format = m_pixelFormat;
    if (m_unchecked) {
        // Never decoded: the outcome is that of a load over what was shown before.
        const Shown before = m_beforeUnchecked;
        if (!Load(m_filename, before))
            m_filename.clear();
    } else if (named) {
        // The file may have gone or changed meanwhile: the outcome is then that of a load.
        if (!Load(m_filename, Shown()))
            m_filename.clear();
    } else {
        // A leftover of a failed load: sampled again from the file it came from.
        HoldSampled(CaptionHeight());
    }
    UpdateViews();
    if ((named && m_filename.isEmpty()) || m_imageWidth != width || m_imageHeight != height ||
        m_pixelFormat != format) {
        update();
        Q_EMIT Change();
    }
}

void PreviewPanel::SetMarge(quint8 value)
{
    m_marge = value;
    update();
}

void PreviewPanel::SetSelected(bool value)
{
    m_selected = value;
    update();
}

void PreviewPanel::SetTextVisible(bool value)
{
    m_textVisible = value;
    update();
}

QColor PreviewPanel::Color() const
{
    return m_color.value_or(QGuiApplication::palette().color(QPalette::Active, QPalette::Button));
}

void PreviewPanel::SetColor(const QColor& value)
{
    m_color = value;
    update();
}

void PreviewPanel::SetClock(MsClock clock)
{
    m_clock = std::move(clock);
}

bool PreviewPanel::IsSettling() const
{
    return m_settle->isActive();
}

QImage PreviewPanel::Render()
{
    return Compose(false);
}

QImage PreviewPanel::Compose(bool stretchedAllowed)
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

    const QPalette& palette = QGuiApplication::palette();
    const QColor brush = m_selected ? palette.color(QPalette::Active, QPalette::Highlight) : QColor(Color().rgb());
    const QColor text = palette.color(QPalette::Active, m_selected ? QPalette::HighlightedText : QPalette::WindowText);

    QPainter painter(&image);
    // The caption is drawn in the application's default font, whatever font the control was given, and in
    // plain pixels: each text pixel is either the text colour or the brush.
    QFont captionFont = QApplication::font();
    captionFont.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(captionFont);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(image.rect(), brush);

    const QFontMetrics metrics = painter.fontMetrics();
    const QString caption = PathElider::elideFolders(m_filename, metrics, w - 2 * m);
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

    if (!m_shown.size.isEmpty()) {
        // A control too small for the square gives an empty or inverted rectangle: nothing is drawn in it.
        QRect pictureRect = PictureRect(size(), captionHeight, m_marge, m_shown.size);
        if (stretchedAllowed && !pictureRect.isEmpty() && !m_held.isNull() && m_held.size() != pictureRect.size() &&
            m_lastResizeRead && m_clock() - *m_lastResizeRead < SettleMs) {
            // In a resize burst: the held picture stretched for now, the file read once the size rests.
            NearestStretch::Draw(image, pictureRect, m_held);
            m_settle->start(SettleMs);
        } else {
            pictureRect = HoldSampled(captionHeight);
            // The held picture has the rectangle's size: the stretch copies it pixel for pixel.
            if (!pictureRect.isEmpty())
                NearestStretch::Draw(image, pictureRect, m_held);
        }
        QPainter frames(&image);
        DrawShadeFrame(frames, pictureRect, QColor(128, 128, 128), Qt::white);
    }
    QPainter frame(&image);
    DrawShadeFrame(frame, image.rect(), Qt::black, Qt::white);
    frame.end();
    // Drawn into an image while hidden: the picture goes again.
    ReleaseIfHidden();
    return image;
}

void PreviewPanel::paintEvent(QPaintEvent*)
{
    // Paints never nest (nothing here runs the event loop), so the newest paint is always the one shown.
    const QImage image = Compose(true);
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
}

void PreviewPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The sizes a window takes as it appears are not a resize burst.
    m_lastResizeRead.reset();
    RestorePicture();
}

void PreviewPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window minimised by the window system stays visible and keeps its picture.
    ReleaseIfHidden();
}
