#pragma once

#include <QColor>
#include <QImage>
#include <QPair>
#include <QString>
#include <QWidget>

// Shows a time span in milliseconds as text ("hh:mm:ss", the hours counted within a day) with a progress band
// across it: either the elapsed time with a band growing from the left, or (DecCount) the remaining time after
// "- " with a band shrinking towards the right edge. Every paint is composed in an off-screen image and copied to
// the screen in one piece.
class CountdownBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double Position READ Position WRITE SetPosition)
    Q_PROPERTY(double Duration READ Duration WRITE SetDuration)
    Q_PROPERTY(bool DecCount READ DecCount WRITE SetDecCount)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QColor ProgressColor READ ProgressColor WRITE SetProgressColor)
    Q_PROPERTY(bool Negative READ Negative WRITE SetNegative)

public:
    explicit CountdownBar(QWidget* parent = nullptr);
    ~CountdownBar() override;

    double Position() const { return m_position; }
    double Duration() const { return m_duration; }
    bool DecCount() const { return m_decCount; }
    QColor Color() const { return m_color; }
    QColor ProgressColor() const { return m_progressColor; }
    bool Negative() const { return m_negative; }

    // Each setter stores the value as given and asks for a repaint.
    void SetPosition(double value);
    void SetDuration(double value);
    void SetDecCount(bool value);
    void SetColor(const QColor& value);
    void SetProgressColor(const QColor& value);
    void SetNegative(bool value);

    // The time the bar shows, in milliseconds: the remaining time when counting down, else the position;
    // 0 when that is negative or not a number.
    double ShownTime() const;
    // The text the bar draws for the current values.
    QString ShownText() const;
    // Composes the control's picture in the off-screen image and returns it (Format_RGB32, the control's size).
    const QImage& Render();

    QSize sizeHint() const override;

Q_SIGNALS:
    // The bar came into sight or left it: its window shown, restored, hidden or minimised, or the bar itself
    // shown or hidden. Whoever sets its values need only do so while it shows.
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The band's pixel columns [first, end), clipped to the control's width.
    QPair<int, int> BandColumns(double shownTime) const;

    QImage m_bitmap;
    double m_position = 0;
    double m_duration = 0;
    bool m_decCount = false;
    QColor m_progressColor = Qt::red;
    bool m_negative = false;
    QColor m_color = Qt::white;
    bool m_shown = false;
};
