#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class SlidePicture;

// A panel that shows one picture file fitted to its picture area (proportions kept, centred) above an optional
// caption line with the file's path shortened to the line's width. The file is read again at every assignment
// of Filename and at every layout change (resize, margin, caption, inset); Change follows every assignment.
//
// The picture is decoded straight at the size it is shown at: a JPEG or a bitmap is sampled row by row into the
// inner picture's pixels (only the rows the stretch needs are read from a bitmap), never held at full size. The pixels
// are those of a full decode stretched by NearestStretch. What is kept between paints is only that already-stretched
// image, whose buffer the next picture of the same shown size is drawn into.
class SlidePanel : public QWidget
{
    Q_OBJECT

public:
    explicit SlidePanel(QWidget* parent = nullptr);
    ~SlidePanel() override;

    // Full path of the shown file; empty when nothing is shown (emptied when loading fails).
    QString Filename() const { return m_filename; }
    void SetFilename(const QString& value);
    // Margin around the picture area and between it and the caption line.
    quint8 Marge() const { return m_marge; }
    void SetMarge(quint8 value);
    // Colour scheme: highlighted or normal.
    bool Selected() const { return m_selected; }
    void SetSelected(bool value);
    bool TextVisible() const { return m_textVisible; }
    void SetTextVisible(bool value);
    // A further inset; it is also the panel's bevel width.
    quint8 bevelOuterWidth() const { return m_bevelOuterWidth; }
    void SetbevelOuterWidth(quint8 value);
    int BevelWidth() const { return m_bevelWidth; }
    // Natural size of the last loaded picture; 105 x 105 when nothing is loaded.
    int ImageWidth() const { return m_imageWidth; }
    int ImageHeight() const { return m_imageHeight; }
    // The caption line's font and text colour.
    QFont Font() const;
    void SetFont(const QFont& value);
    QColor FontColor() const;
    void SetFontColor(const QColor& value);
    // Panel background, showing around the picture: the palette's button face (its highlight while selected)
    // unless a colour of its own is given; a change of selection goes back to the palette.
    QColor Color() const;
    void SetColor(const QColor& value);

    // Computes the picture area and places the caption line, then loads the current file again.
    void UpdateLayout();

    // The rectangle pictures are fitted into.
    QRect PictureArea() const { return m_pictureArea; }
    // The fitted frame, centred; the inner picture lies one pixel inside it on every side.
    QRect FrameRect() const { return m_frame; }
    QRect InnerRect() const { return m_inner; }
    SlidePicture* InnerPicture() const { return m_picture; }
    QLabel* CaptionLine() const { return m_caption; }
    // The picture as shown, already stretched to the inner picture's size; null when nothing is shown.
    QImage ShownPicture() const;

Q_SIGNALS:
    // After every assignment of Filename, with the panel as sender.
    void Change(QObject* sender);
    // A pointer move: over the inner picture with the picture as sender and its coordinates, elsewhere on the
    // panel with the panel as sender and the panel's coordinates. Moves over the caption line are not reported.
    void mouseMoved(QObject* sender, int x, int y);
    // A left click, with the same sender rule.
    void clicked(QObject* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Reads the file into a picture of the size it will be shown at. False when it cannot be read; on true
    // *natural is the picture's own size (left alone for an empty bitmap) and *shown the stretched pixels.
    // reusable is the previous picture: when it has the new picture's shown size its buffer is drawn into
    // instead of a new one (stepping through photos of one size allocates nothing).
    bool LoadPicture(const QString& path, QSize* natural, QImage* shown, QImage& reusable) const;
    // The frame a picture of that natural size gets: fitted to the picture area, centred on the panel's width
    // and on the band above the caption line.
    QRect FrameFor(const QSize& natural) const;
    static QRect InnerOf(const QRect& frame);

    quint8 m_bevelOuterWidth = 1;
    QString m_filename;
    quint8 m_marge = 2;
    bool m_selected = false;
    bool m_textVisible = true;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    QLabel* m_caption = nullptr;
    SlidePicture* m_picture = nullptr;
    QRect m_frame;
    QRect m_inner;
    QRect m_pictureArea;
    bool m_ready = false;
    int m_bevelWidth = 0;
    std::optional<QColor> m_color;
    bool m_leftPressed = false;
};
