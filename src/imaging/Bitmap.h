#pragma once

#include <QImage>

// The colour depth a bitmap reports for the picture it was loaded from.
enum class PixelFormat
{
    Device, // no layout of its own (also an empty bitmap)
    Bits1,
    Bits4,
    Bits8,
    Bits15, // 16 bits per pixel, 5-5-5
    Bits16, // 16 bits per pixel, 5-6-5
    Bits24,
    Bits32,
    Custom // other bit masks
};

// A raster picture owned by its user. The pixels are kept as 32-bit RGB whatever the source depth; the
// pixel format says what the picture came from. Width and height may be set one after the other; content
// in the kept area stays, new area is black.
class Bitmap
{
public:
    Bitmap() = default;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetWidth(int width) { SetSize(width, m_height); }
    void SetHeight(int height) { SetSize(m_width, height); }
    // Resizes; returns false (and changes nothing) when the pixels cannot be allocated.
    bool SetSize(int width, int height);
    bool IsEmpty() const { return m_width <= 0 || m_height <= 0; }

    PixelFormat Format() const { return m_format; }
    void SetPixelFormat(PixelFormat format) { m_format = format; }

    // The pixels, Format_RGB32, Width() x Height(); a null image while the bitmap is empty.
    const QImage& Image() const { return m_image; }
    QImage& Image() { return m_image; }

    // Takes a whole picture at once.
    void Assign(QImage image, PixelFormat format);
    // 0 x 0, no pixel format of its own.
    void Clear();

private:
    int m_width = 0;
    int m_height = 0;
    PixelFormat m_format = PixelFormat::Device;
    QImage m_image;
};
