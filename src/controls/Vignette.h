#pragma once

#include "platform/Bitmap.h"
#include "platform/TColor.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

// Shows one picture file: the picture scaled into a square that fits the control, framed by a sunken one-pixel
// border, with the file's path, shortened to the control's width, as a caption underneath. Setting Filename
// loads the whole picture once into a bitmap the control keeps; every paint rescales that stored picture, so
// a resize never reads the file again. Every paint is composed off-screen and copied to the screen in one piece.
// Optionally (SetReleaseWhileHidden) the control frees that picture while it is hidden and reads the file again
// when it is shown or painted, so a window resting hidden does not hold a full-size picture; a JPEG given while
// hidden (or a bitmap) is not decoded at all until then.
class TVignette : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Filename READ Filename WRITE SetFilename)
    Q_PROPERTY(int Marge READ Marge WRITE SetMarge)
    Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
    Q_PROPERTY(bool TextVisible READ TextVisible WRITE SetTextVisible)
    Q_PROPERTY(int ImageWidth READ ImageWidth)
    Q_PROPERTY(int ImageHeight READ ImageHeight)
    Q_PROPERTY(QString PixelFormat READ PixelFormat)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)

public:
    // The classic single event slot: assigning a handler replaces the previous one.
    using TChange = std::function<void(TVignette* sender)>;

    explicit TVignette(QWidget* parent = nullptr);
    ~TVignette() override;

    QString Filename() const { return m_filename; }
    // Loads the picture (synchronously), updates the read-only views, asks for a repaint and raises Change.
    // A file that cannot be loaded empties Filename and keeps the previous picture. The same name given twice
    // is loaded twice.
    void SetFilename(const QString& value);

    int Marge() const { return m_marge; }
    bool Selected() const { return m_selected; }
    bool TextVisible() const { return m_textVisible; }
    TColor Color() const { return m_color; }
    // Each setter stores the value as given (the margin as a byte) and asks for a repaint.
    void SetMarge(quint8 value);
    void SetSelected(bool value);
    void SetTextVisible(bool value);
    void SetColor(TColor value);

    // Views of the last load attempt.
    int ImageWidth() const { return m_imageWidth; }
    int ImageHeight() const { return m_imageHeight; }
    // The picture's colour depth as a short text ("?" for an empty or unusual bitmap); empty before any load.
    QString PixelFormat() const { return m_pixelFormat; }
    // The stored full-size picture; empty while it is released (see SetReleaseWhileHidden).
    const Bitmap& Picture() const { return m_picture; }

    // When on, the picture of a successful load is freed while the control is hidden (at a hide, or at once when
    // Filename is set on a hidden control); the views keep the load's values. It is read again from Filename
    // when the control is shown or before it is rendered. If that read fails (the file went away, or a JPEG given while
    // hidden does not decode), the control behaves as after a failed load of Filename: Filename emptied, views updated,
    // repaint, Change raised; if it succeeds with other views (the file was replaced), the views are updated and Change
    // is raised. The leftover of a failed load is never freed: no file can give it back. Off by default: the picture is
    // always kept.
    bool ReleaseWhileHidden() const { return m_releaseWhileHidden; }
    void SetReleaseWhileHidden(bool value);

    TChange OnChange;

    // The text shown for a bitmap's pixel format.
    static QString PixelFormatText(::PixelFormat format);

    // Composes the control's picture off-screen (Format_RGB32, the control's size; null when the control has
    // no area). A released picture is read again first (and freed again afterwards while the control is hidden).
    QImage Render();

Q_SIGNALS:
    // Raised after every assignment of Filename, when the picture and its views are final.
    void Change();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Loads fileName into the picture as if it had never been released; true on success.
    bool LoadPicture(const QString& fileName);
    void UpdateViews();
    void RaiseChange();
    // Hidden under the policy, a JPEG or bitmap is not decoded: true when its header is accepted, with the views set
    // from it and the picture released; false when the full load must decide.
    bool CheckWhileHidden(const QString& fileName);
    // Frees the picture when the policy is on, the control hidden and the picture came from Filename.
    void ReleaseIfHidden();
    // Reads a released picture again; raises Change when the outcome differs from the views.
    void RestorePicture();

    Bitmap m_picture;
    // The picture was freed; reading Filename gives it back.
    bool m_released = false;
    bool m_releaseWhileHidden = false;
    // Filename names a JPEG or bitmap whose data has not been decoded yet, and the name before it (whose picture a
    // failed decode is drawn over).
    bool m_unchecked = false;
    QString m_beforeUnchecked;
    QString m_filename;
    quint8 m_marge = 2;
    bool m_selected = false;
    bool m_textVisible = true;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    QString m_pixelFormat;
    TColor m_color = clBtnFace;
};
