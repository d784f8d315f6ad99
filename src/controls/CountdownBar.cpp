#include "CountdownBar.h"

#include "ShadeFrame.h"

#include <QPainter>
#include <QTime>

#include <cmath>

namespace {

// Round to nearest with ties to even: the default floating-point rounding mode.
long double RoundEven(long double x)
{
    return std::nearbyint(x);
}

// A pixel column computed in extended precision, held to [0, width]; not-a-number reads as 0. Columns outside
// the bitmap are clipped anyway, so holding them to the edge changes no pixel.
int ClipColumn(long double x, int width)
{
    if (!(x > 0))
        return 0;
    if (x > width)
        return width;
    return int(x);
}

} // namespace

CountdownBar::CountdownBar(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted from the off-screen image, so nothing needs erasing beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(276, 21);
    update();
}

CountdownBar::~CountdownBar()
{
    // Going with its window: it shows no longer.
    if (m_shown)
        Q_EMIT shownChanged(false);
}

void CountdownBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        Q_EMIT shownChanged(true);
    }
}

void CountdownBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window hides its children without their own hide(); both kinds of hide count once.
    if (m_shown) {
        m_shown = false;
        Q_EMIT shownChanged(false);
    }
}

void CountdownBar::SetPosition(double value)
{
    m_position = value;
    update();
}

void CountdownBar::SetDuration(double value)
{
    m_duration = value;
    update();
}

void CountdownBar::SetDecCount(bool value)
{
    m_decCount = value;
    update();
}

void CountdownBar::SetColor(const QColor& value)
{
    m_color = value;
    update();
}

void CountdownBar::SetProgressColor(const QColor& value)
{
    m_progressColor = value;
    update();
}

void CountdownBar::SetNegative(bool value)
{
    m_negative = value;
    update();
}

double CountdownBar::ShownTime() const
{
    const double v = m_decCount ? m_duration - m_position : m_position;
    return v >= 0 ? v : 0.0;
}

QString CountdownBar::ShownText() const
{
    // Whole milliseconds (rounded half to even), passed through a count of days as the stored period is: beyond
    // 2^63 milliseconds, or not finite, the time reads as 0. The fields are then cut, never rounded up.
    const long double days = double(RoundEven(ShownTime()) / 86400000.0L);
    const long double ms = std::nearbyint(days * 86400000.0L);
    qint64 whole = 0;
    if (std::isfinite(ms) && std::fabs(ms) < std::ldexp(1.0L, 63))
        whole = qint64(ms);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(whole % 86400000));
    const QString text = time.toString(QStringLiteral("hh:mm:ss"));
    return m_decCount ? QStringLiteral("- ") + text : text;
}

QPair<int, int> CountdownBar::BandColumns(double shownTime) const
{
    const int w = width();
    const long double columns = w;
    const long double v = shownTime;
    long double e = 0;
    if (m_duration > 0) {
        e = RoundEven(columns * v / static_cast<long double>(m_duration));
        if (std::isnan(e))
            e = 0;
    }
    if (!m_decCount)
        return {0, ClipColumn(e, w)};
    return {ClipColumn(columns - e, w), w};
}

const QImage& CountdownBar::Render()
{
    const QSize size(width(), height());
    if (m_bitmap.size() != size)
        m_bitmap = QImage(size, QImage::Format_RGB32);
    if (m_bitmap.isNull())
        return m_bitmap;

    const double v = ShownTime();
    const QString text = ShownText();
    const QPair<int, int> band = BandColumns(v);
    const QRgb background = m_color.rgb();

    QPainter painter(&m_bitmap);
    QFont textFont = font();
    // Plain pixels: every text pixel is either the text colour or the background.
    textFont.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(textFont);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(m_bitmap.rect(), QColor(background));

    const QFontMetrics metrics = painter.fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text);
    const int textHeight = metrics.height();
    const int x = size.width() / 2 - textWidth / 2;
    const int y = size.height() / 2 - textHeight / 2;
    painter.fillRect(QRect(x, y, textWidth, textHeight), QColor(background));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QColor(m_progressColor.rgb()));
    painter.drawText(QPoint(x, y + metrics.ascent()), text);

    if (band.second > band.first) {
        const QRgb progress = m_progressColor.rgb();
        const QRgb bandColour =
            m_negative ? qRgb(255 - qRed(progress), 255 - qGreen(progress), 255 - qBlue(progress)) : progress;
        // Every band pixel becomes old pixel XOR band colour, once.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(QRect(band.first, 0, band.second - band.first, size.height()), QColor(bandColour));
    }
    DrawShadeFrame(painter, m_bitmap.rect(), QColor(128, 128, 128), Qt::white);
    painter.end();
    return m_bitmap;
}

QSize CountdownBar::sizeHint() const
{
    // The control keeps the size its owner gives it.
    return size();
}

void CountdownBar::paintEvent(QPaintEvent*)
{
    const QImage& image = Render();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
}
