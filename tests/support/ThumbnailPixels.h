#pragma once

#include "JpegTestFiles.h"
#include "PaletteColours.h"
#include "TestFiles.h"
#include "imaging/BmpWriter.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// Pictures and pixel checks shared by the thumbnail maker's suite and the list drawing's.
namespace ThumbnailPixels {

inline const QRgb ColourA = qRgb(200, 40, 40);
inline const QRgb ColourB = qRgb(40, 60, 210);

// Left half ColourA, right half ColourB: shows which way a thumbnail was stretched.
inline QImage TwoColours(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, QColor(ColourA));
    painter.fillRect(width / 2, 0, width - width / 2, height, QColor(ColourB));
    return image;
}

// TwoColours as a JPEG (4:4:4, so the halves keep their colours) or a BMP in dir; empty when it was not written.
inline QString WriteJpeg(const QTemporaryDir& dir, const QString& name, int width, int height)
{
    JpegTestFiles::Options options;
    options.sampling = JpegTestFiles::Sampling::S444;
    return writeTestFileIn(dir, name, JpegTestFiles::Encode(TwoColours(width, height), options));
}
inline QString WriteBmp(const QTemporaryDir& dir, const QString& name, int width, int height)
{
    const QString path = dir.filePath(name);
    return BmpWriter::SaveToFile(TwoColours(width, height), path) ? path : QString();
}

inline bool Near(QRgb a, QRgb b, int tolerance = 12)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline QRgb Rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFFu;
}

inline QRgb Plain(const QColor& colour)
{
    return colour.rgb() & 0xFFFFFFu;
}

inline QRgb Plain(QPalette::ColorRole role)
{
    return Plain(PaletteColour(role));
}

// The broken marker on a box of side s whose top-left corner is at (x, y).
inline void VerifyBrokenMarker(const QImage& image, int x, int y, int s)
{
    const QRgb red = 0xFF0000;
    const QRgb white = 0xFFFFFF;
    const QRgb grey = 0x808080;
    QCOMPARE(Rgb(image, x + s / 2, y + 8), red);           // red between the arms of the cross
    QCOMPARE(Rgb(image, x + s / 2, y + s / 2), white);     // the crossing
    QCOMPARE(Rgb(image, x + 10, y + 10), white);           // on the first diagonal
    QCOMPARE(Rgb(image, x + s - 11, y + 10), white);       // on the second
    QCOMPARE(Rgb(image, x, y + s / 2 - 6), grey);          // left column
    QCOMPARE(Rgb(image, x + s / 2 - 6, y), grey);          // top row
    QCOMPARE(Rgb(image, x + s - 1, y + s / 2 - 6), white); // right column
    QCOMPARE(Rgb(image, x + s / 2 - 6, y + s - 1), white); // bottom row
}

} // namespace ThumbnailPixels
