#include "SlidePanel.h"

#include "SlidePicture.h"
#include "controls/PathElider.h"
#include "imaging/BmpReader.h"
#include "imaging/FitToArea.h"
#include "imaging/JpegDecoder.h"
#include "imaging/NearestStretch.h"
#include "imaging/PictureKind.h"
#include "platform/FileAccess.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The size an empty picture holder keeps: nothing loaded reads as 105 x 105.
constexpr int EmptyHolderSize = 105;
// The caption line's height and its default width before the first layout.
constexpr int CaptionHeight = 17;
constexpr int CaptionDefaultWidth = 65;
// The shortened path leaves this much of the caption line's width free.
constexpr int CaptionSlack = 10;

bool IsIcon(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("ico"), Qt::CaseInsensitive) == 0;
}

// Makes buffer a Format_RGB32 image of size, keeping its memory when it already is one. False when a new
// buffer cannot be allocated. The pixels are left as they were: every caller overwrites all of them.
bool ShapeBuffer(QImage& buffer, const QSize& size)
{
    if (buffer.size() == size && buffer.format() == QImage::Format_RGB32)
        return true;
    // The old buffer goes first, so two never live at once.
    buffer = QImage();
    buffer = QImage(size, QImage::Format_RGB32);
    return !buffer.isNull();
}

// A whole picture stretched to size, drawn into buffer's memory when it fits; a null image when size is empty
// or cannot be allocated.
QImage Stretched(const QImage& whole, const QSize& size, QImage& buffer)
{
    if (size.isEmpty())
        return QImage();
    QImage shown = std::move(buffer);
    if (!ShapeBuffer(shown, size))
        return QImage();
    NearestStretch::Draw(shown, shown.rect(), whole);
    return shown;
}

} // namespace

SlidePanel::SlidePanel(QWidget* parent) : QWidget(parent)
{
    m_ready = false;
    // The panel paints every pixel of its own (the background colour), so nothing needs erasing beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(100, 100);
    m_marge = 2;
    m_bevelOuterWidth = 1;
    m_selected = false;
    m_textVisible = true;
    m_imageWidth = 0;
    m_imageHeight = 0;

    m_picture = new SlidePicture(this);
    connect(m_picture, &SlidePicture::mouseMoved, this, [this](int x, int y) { Q_EMIT mouseMoved(m_picture, x, y); });
    connect(m_picture, &SlidePicture::clicked, this, [this] { Q_EMIT clicked(m_picture); });

    m_caption = new QLabel(this);
    m_caption->setGeometry(0, 0, CaptionDefaultWidth, CaptionHeight);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The caption line's own pointer events stay with it: the panel does not report them.
    m_caption->setAttribute(Qt::WA_NoMousePropagation);
    SetFontColor(QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText));

    m_bevelWidth = m_bevelOuterWidth;
    m_ready = true;
    UpdateLayout();

    // Until the next layout or assignment, the frame is the whole picture area.
    m_frame = m_pictureArea;
    m_inner = InnerOf(m_frame);
    m_picture->setGeometry(m_inner);
}

SlidePanel::~SlidePanel() = default;

QFont SlidePanel::Font() const
{
    return m_caption->font();
}

void SlidePanel::SetFont(const QFont& value)
{
    m_caption->setFont(value);
    repaint();
}

QColor SlidePanel::FontColor() const
{
    return m_caption->palette().color(QPalette::WindowText);
}

void SlidePanel::SetFontColor(const QColor& value)
{
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, QColor(value.rgb()));
    m_caption->setPalette(palette);
    m_caption->update();
}

QColor SlidePanel::Color() const
{
    return m_color.value_or(
        QGuiApplication::palette().color(QPalette::Active, m_selected ? QPalette::Highlight : QPalette::Button));
}

void SlidePanel::SetColor(const QColor& value)
{
    m_color = value;
    update();
}

void SlidePanel::SetMarge(quint8 value)
{
    m_marge = value;
    UpdateLayout();
}

void SlidePanel::SetTextVisible(bool value)
{
    m_textVisible = value;
    UpdateLayout();
}

void SlidePanel::SetbevelOuterWidth(quint8 value)
{
    m_bevelOuterWidth = value;
    m_bevelWidth = value;
    UpdateLayout();
}

void SlidePanel::SetSelected(bool value)
{
    m_selected = value;
    m_color.reset();
    SetFontColor(
        QGuiApplication::palette().color(QPalette::Active, value ? QPalette::HighlightedText : QPalette::WindowText));
    repaint();
}

QImage SlidePanel::ShownPicture() const
{
    return m_picture->Picture();
}

void SlidePanel::UpdateLayout()
{
    if (!m_ready)
        return;
    const int inset = m_marge + m_bevelWidth;
    const int areaHeight = m_textVisible ? height() - 3 * m_marge - 2 * m_bevelWidth - m_caption->height()
                                         : height() - 2 * m_marge - 2 * m_bevelWidth;
    m_pictureArea = QRect(inset, inset, width() - 2 * inset, areaHeight);
    m_caption->setVisible(m_textVisible);
    m_caption->setGeometry(m_pictureArea.left(), m_pictureArea.top() + m_pictureArea.height() + m_marge,
                           m_pictureArea.width(), m_caption->height());
    SetFilename(m_filename);
}

QRect SlidePanel::FrameFor(const QSize& natural) const
{
    const QSize fitted = FitToArea(natural.width(), natural.height(), m_pictureArea.width(), m_pictureArea.height());
    // Integer division cuts toward zero, as the placement asks.
    const int left = (width() - fitted.width()) / 2;
    const int top = (m_caption->y() - fitted.height()) / 2;
    return QRect(left, top, fitted.width(), fitted.height());
}

QRect SlidePanel::InnerOf(const QRect& frame)
{
    return QRect(frame.left() + 1, frame.top() + 1, frame.width() - 2, frame.height() - 2);
}

bool SlidePanel::LoadPicture(const QString& path, QSize* natural, QImage* shown, QImage& reusable) const
{
    if (IsIcon(path)) {
        QFile file;
        if (!FileAccess::OpenRegular(path, file))
            return false;
        QImageReader reader(&file, "ico");
        const QImage whole = reader.read();
        if (whole.isNull())
            return false;
        *natural = whole.size();
        *shown = Stretched(whole, InnerOf(FrameFor(*natural)).size(), reusable);
        return true;
    }
    const PictureKind kind = PictureKindOf(path);
    if (kind == PictureKind::None)
        return false;

    // The fit needs only the header; the pixels are then sampled straight at the shown size.
    QSize size;
    if (kind == PictureKind::Bmp) {
        int width = 0;
        int height = 0;
        if (!BmpReader::ReadHeader(path, width, height))
            return false;
        // An empty bitmap loads but has no size of its own: the holder keeps its default size.
        if (width <= 0 || height <= 0)
            return true;
        size = QSize(width, height);
    } else if (!JpegDecoder::ReadHeader(path, &size) || size.isEmpty()) {
        return false;
    }
    const QSize inner = InnerOf(FrameFor(size)).size();
    QImage target;
    QVector<int> columns;
    QVector<int> rows;
    if (inner.isEmpty()) {
        // Nothing of the picture shows, but its data must still decode: sample one pixel of the last row.
        target = QImage(1, 1, QImage::Format_RGB32);
        columns = {0};
        rows = {size.height() - 1};
    } else {
        target = std::move(reusable);
        if (!ShapeBuffer(target, inner))
            return false;
        columns = NearestStretch::SourceIndexes(inner.width(), size.width());
        rows = NearestStretch::SourceIndexes(inner.height(), size.height());
    }
    if (target.isNull())
        return false;
    // The sampling writes every pixel of a picture-sized target; only the one-pixel probe needs a defined value.
    if (inner.isEmpty())
        target.fill(Qt::black);
    const bool sampled =
        kind == PictureKind::Bmp
            ? BmpReader::DecodeSampled(path, target, target.rect(), columns, rows) == BmpReader::Status::Ok
            : JpegDecoder::DecodeSampled(path, target, target.rect(), columns, rows) == JpegDecoder::Status::Ok;
    if (!sampled)
        return false;
    *natural = size;
    if (!inner.isEmpty())
        *shown = std::move(target);
    return true;
}

void SlidePanel::SetFilename(const QString& value)
{
    m_filename = value;
    // The inner picture is cleared; its buffer may take the new picture.
    QImage reusable = m_picture->TakePicture();

    QSize natural(EmptyHolderSize, EmptyHolderSize);
    QImage shown;
    if (!Paths::FileExists(m_filename) || !LoadPicture(m_filename, &natural, &shown, reusable)) {
        m_filename.clear();
        natural = QSize(EmptyHolderSize, EmptyHolderSize);
        shown = QImage();
    }
    m_imageWidth = natural.width();
    m_imageHeight = natural.height();

    m_caption->setText(
        PathElider::elideFolders(m_filename, m_caption->fontMetrics(), m_caption->width() - CaptionSlack));

    m_frame = FrameFor(natural);
    m_inner = InnerOf(m_frame);
    m_picture->setGeometry(m_inner);
    m_picture->SetPicture(std::move(shown));

    // The new picture shows before the owner hears of it.
    repaint();
    Q_EMIT Change(this);
}

void SlidePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(Color().rgb()));
}

void SlidePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

void SlidePanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    Q_EMIT mouseMoved(this, at.x(), at.y());
}

void SlidePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
}

void SlidePanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_leftPressed)
        return;
    m_leftPressed = false;
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked(this);
}
