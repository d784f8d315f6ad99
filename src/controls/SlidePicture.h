#pragma once

#include <QImage>
#include <QWidget>

// The slide panel's picture: draws its image stretched to its own bounds, whole pixels repeated or dropped
// (never smoothed), and reports the pointer's moves and the left clicks with its own coordinates.
class SlidePicture : public QWidget
{
    Q_OBJECT

public:
    explicit SlidePicture(QWidget* parent = nullptr);

    const QImage& Picture() const { return m_picture; }
    // Takes the picture to show; a null image shows nothing (the parent's background stays visible).
    void SetPicture(QImage picture);
    // Hands the picture back and shows nothing, so that its buffer can be drawn into again.
    QImage TakePicture();

Q_SIGNALS:
    void mouseMoved(int x, int y);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    bool m_leftPressed = false;
};
