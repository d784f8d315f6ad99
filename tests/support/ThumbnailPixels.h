#pragma once

#include "JpegTestFiles.h"
#include "TestFiles.h"
#include "imaging/BmpWriter.h"
#include "platform/TColor.h"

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

inline QRgb Plain(TColor colour)
{
    return ToQRgb(colour) & 0xFFFFFFu;
}

// The broken marker on a box of side s whose top-left corner is at (x, y).
inline void VerifyBrokenMarker(const QImage& image, int x, int y, int s)
{
    QCOMPARE(Rgb(image, x + s / 2, y + 8), Plain(clRed));           // red between the arms of the cross
    QCOMPARE(Rgb(image, x + s / 2, y + s / 2), Plain(clWhite));     // the crossing
    QCOMPARE(Rgb(image, x + 10, y + 10), Plain(clWhite));           // on the first diagonal
    QCOMPARE(Rgb(image, x + s - 11, y + 10), Plain(clWhite));       // on the second
    QCOMPARE(Rgb(image, x, y + s / 2 - 6), Plain(clGray));          // left column
    QCOMPARE(Rgb(image, x + s / 2 - 6, y), Plain(clGray));          // top row
    QCOMPARE(Rgb(image, x + s - 1, y + s / 2 - 6), Plain(clWhite)); // right column
    QCOMPARE(Rgb(image, x + s / 2 - 6, y + s - 1), Plain(clWhite)); // bottom row
}

} // namespace ThumbnailPixels
