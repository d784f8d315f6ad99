#include "CountdownBar.h"

#include "platform/FormatDateTime.h"
#include "platform/Frame3D.h"

#include <QPainter>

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

void CountdownBar::SetColor(TColor value)
{
    m_color = value;
    update();
}

void CountdownBar::SetAlarmDelai(double value)
{
    m_alarmDelai = value;
    update();
}

void CountdownBar::SetProgressColor(TColor value)
{
    m_progressColor = value;
    update();
}

void CountdownBar::SetDateTimeFormat(const QString& value)
{
    m_dateTimeFormat = value;
    update();
}

void CountdownBar::SetShowMillisec(bool value)
{
    m_showMillisec = value;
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
    const double v = ShownTime();
    // Whole milliseconds, as a date-time of that many milliseconds after the zero date. The formatter takes
    // the time of day back in whole milliseconds, so the fields are truncated, never rounded up.
    const long double ms = RoundEven(v);
    QString text = FormatDateTime(m_dateTimeFormat, double(ms / 86400000.0L));
    if (m_showMillisec) {
        // Tenths rounded (not truncated like the seconds) and then made even.
        long double tenths = RoundEven(static_cast<long double>(v) * 0.01L);
        int digit = 0;
        if (std::isfinite(tenths)) {
            if (std::fmod(tenths, 2.0L) != 0)
                tenths -= 1;
            digit = int(std::fmod(tenths, 10.0L));
        }
        text += u'.' + QString::number(digit);
    }
    if (m_decCount)
        text.prepend(QStringLiteral("- "));
    return text;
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
    // The final stretch is measured against the alarm delay, so the band starts again from the full width.
    if (v < m_alarmDelai && m_duration > m_alarmDelai)
        return {ClipColumn(RoundEven(columns - columns * (v / static_cast<long double>(m_alarmDelai))), w), w};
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
    const QRgb background = ToQRgb(m_color);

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
    painter.setPen(ToQColor(m_progressColor));
    painter.drawText(QPoint(x, y + metrics.ascent()), text);

    if (band.second > band.first) {
        const QRgb progress = ToQRgb(m_progressColor);
        const QRgb bandColour =
            m_negative ? qRgb(255 - qRed(progress), 255 - qGreen(progress), 255 - qBlue(progress)) : progress;
        // Every band pixel becomes old pixel XOR band colour, once.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(QRect(band.first, 0, band.second - band.first, size.height()), QColor(bandColour));
    }
    painter.end();

    Frame3D(m_bitmap, m_bitmap.rect(), qRgb(128, 128, 128), qRgb(255, 255, 255));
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
