#pragma once

#include "imaging/Bitmap.h"
#include "imaging/PictureKind.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class QTimer;

#include <functional>
#include <optional>

// Shows one picture file: the picture scaled into a square that fits the control, framed by a sunken one-pixel
// border, with the file's path, shortened to the control's width, as a caption underneath. The control never holds
// the whole picture: the file's headers give its size and depth, and its pixels are decoded straight at the size
// of the picture's rectangle, sampled as a nearest-neighbour stretch of the whole picture would sample them. That
// sample is kept while the rectangle keeps its size; when the rectangle changes size the file is read again at
// the new size. Every paint is composed off-screen and copied to the screen in one piece.
// Optionally (SetReleaseWhileHidden) the control frees that sample while it is hidden and reads the file again
// when it is shown or painted; a JPEG or bitmap given while hidden is not decoded at all until then.
class PreviewPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Filename READ Filename WRITE SetFilename)
    Q_PROPERTY(int Marge READ Marge WRITE SetMarge)
    Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
    Q_PROPERTY(bool TextVisible READ TextVisible WRITE SetTextVisible)
    Q_PROPERTY(int ImageWidth READ ImageWidth)
    Q_PROPERTY(int ImageHeight READ ImageHeight)
    Q_PROPERTY(QString PixelFormat READ PixelFormat)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    explicit PreviewPanel(QWidget* parent = nullptr);
    ~PreviewPanel() override;

    QString Filename() const { return m_filename; }
    // Loads the picture (synchronously: headers, then the pixels sampled at the size they are drawn), updates the
    // read-only views, asks for a repaint and raises Change. A file that cannot be loaded empties Filename and
    // keeps the previous picture (a JPEG whose data fails leaves the previous picture cut or widened with black to
    // its own size). The same name given twice is loaded twice.
    void SetFilename(const QString& value);

    int Marge() const { return m_marge; }
    bool Selected() const { return m_selected; }
    bool TextVisible() const { return m_textVisible; }
    // The background: the palette's button face unless a colour of its own is given; the highlight while selected.
    QColor Color() const;
    // Each setter stores the value as given (the margin as a byte) and asks for a repaint.
    void SetMarge(quint8 value);
    void SetSelected(bool value);
    void SetTextVisible(bool value);
    void SetColor(const QColor& value);

    // Views of the last load attempt.
    int ImageWidth() const { return m_imageWidth; }
    int ImageHeight() const { return m_imageHeight; }
    // The picture's colour depth as a short text ("?" for an empty or unusual bitmap); empty before any load.
    QString PixelFormat() const { return m_pixelFormat; }
    // The pixels the control holds: the picture sampled at the size of the rectangle it was last drawn or loaded
    // into; null while it is released (see SetReleaseWhileHidden) or when nothing of the picture shows.
    const QImage& HeldPicture() const { return m_held; }

    // When on, the held picture is freed while the control is hidden (at a hide, or at once when
    // Filename is set on a hidden control); the views keep the load's values. It is read again from Filename
    // when the control is shown or before it is rendered. If that read fails (the file went away, or a JPEG given while
    // hidden does not decode), the control behaves as after a failed load of Filename: Filename emptied, views updated,
    // repaint, Change raised; if it succeeds with other views (the file was replaced), the views are updated and Change
    // is raised. The leftover of a failed load is freed too: it is described by the file it came from and is sampled
    // from it again. Off by default: the held picture is always kept.
    bool ReleaseWhileHidden() const { return m_releaseWhileHidden; }
    void SetReleaseWhileHidden(bool value);

    // The text shown for a bitmap's pixel format.
    static QString PixelFormatText(::PixelFormat format);

    // Composes the control's picture off-screen (Format_RGB32, the control's size; null when the control has
    // no area). A released picture is read again first (and freed again afterwards while the control is hidden).
    QImage Render();

    // A milliseconds clock that only goes forward; by default the system's steady clock.
    using MsClock = std::function<qint64()>;
    void SetClock(MsClock clock);
    // While the pane is being resized, the file is read at most once every SettleMs: a paint that comes sooner
    // after the last read for another size shows the held picture stretched to the new rectangle, and asks for an
    // exact paint once the size has rested SettleMs. Render() is always exact.
    static constexpr int SettleMs = 200;
    // A stretched paint is waiting for its exact one.
    bool IsSettling() const;

    // Where the picture of the given size goes in a control of the given size whose caption takes captionHeight
    // pixels (0 without caption): fitted into a square above the caption and centred. Empty or inverted when
    // the control is too small.
    static QRect PictureRect(QSize control, int captionHeight, int marge, QSize picture);

Q_SIGNALS:
    // Raised after every assignment of Filename, when the picture and its views are final.
    void Change();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Render, or with stretched allowed a paint during a resize burst.
    QImage Compose(bool stretchedAllowed);
    // What is shown, described without its pixels: the picture of file (natural pixels wide and high), cut or
    // widened to size; only its top-left kept part comes from the file, the rest is black (a JPEG whose data
    // failed leaves the previous picture so).
    struct Shown
    {
        QString file;
        PictureKind kind = PictureKind::None;
        QSize natural{0, 0};
        QSize kept{0, 0};
        QSize size{0, 0};
        ::PixelFormat format = ::PixelFormat::Device;
    };
    enum class Sampled
    {
        Ok,
        HeaderFailed, // the file is gone or its headers are refused: nothing changed
        DataFailed,   // the headers passed but the pixels did not decode
    };

    // Loads fileName over previous: on success the shown picture is the file's, sampled at once; on failure it is
    // what the loader leaves over previous. True on success.
    bool Load(const QString& fileName, const Shown& previous);
    // The header of fileName as a picture of its own.
    static Sampled ReadShown(const QString& fileName, Shown& shown);
    // Samples shown stretched over target's whole size (a 1 x 1 target with probe: only checks the data decodes).
    static Sampled Sample(const Shown& shown, QImage& target, bool probe = false);
    int CaptionHeight() const;
    // Makes the held picture the sample of the shown picture over its rectangle in the control (the caption taking
    // captionHeight pixels), reading the file again when the rectangle's size changed; returns the rectangle.
    QRect HoldSampled(int captionHeight);
    static bool SameSource(const Shown& a, const Shown& b);
    void UpdateViews();
    // Hidden under the policy, a JPEG or bitmap is not decoded: true when its header is accepted, with the views set
    // from it and the picture released; false when the full load must decide.
    bool CheckWhileHidden(const QString& fileName);
    // Frees the picture when the policy is on, the control hidden and the picture came from Filename.
    void ReleaseIfHidden();
    // Reads a released picture again (with force, Filename's picture even when it is held); raises Change when the
    // outcome differs from the views.
    void RestorePicture(bool force = false);

    Shown m_shown;
    QImage m_held;
    // The held picture was freed; reading Filename gives it back.
    bool m_released = false;
    bool m_releaseWhileHidden = false;
    // Filename names a JPEG or bitmap whose data has not been decoded yet, and what was shown before it (what a
    // failed decode is drawn over).
    bool m_unchecked = false;
    Shown m_beforeUnchecked;
    QString m_filename;
    quint8 m_marge = 2;
    bool m_selected = false;
    bool m_textVisible = true;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    QString m_pixelFormat;
    std::optional<QColor> m_color;
    MsClock m_clock;
    QTimer* m_settle = nullptr;
    // When the file was last read for a new size of the picture's rectangle.
    std::optional<qint64> m_lastResizeRead;
};
