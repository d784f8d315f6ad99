/*
 * Builds the oversized-claim pictures and feeds them to data-driven tests as rows.
 */
#include "PictureBombs.h"

#include "BmpTestFiles.h"
#include "JpegTestFiles.h"

#include <QTest>

namespace PictureBombs {

namespace {

QByteArray ProgressiveClaiming(JpegTestFiles::Sampling sampling, int width, int height)
{
    JpegTestFiles::Options options;
    options.sampling = sampling;
    options.progressive = true;
    // The file is a real 16 x 16 picture; only its frame header is changed afterwards, so it stays
    // small whatever size it claims.
    QByteArray data = JpegTestFiles::SyntheticJpeg(16, 16, options);
    JpegTestFiles::SetFrameSize(data, width, height);
    return data;
}

} // namespace

QList<Bomb> All()
{
    // Coefficients take two bytes each: S420 has 1.5 per pixel, so 11000 x 11000 x 1.5 x 2 is 363
    // MB; S444 has three, so 8000 x 8000 x 3 x 2 is 384 MB.
    return {
        {"progressive JPEG claiming 11000 x 11000", QStringLiteral("huge.jpg"),
         ProgressiveClaiming(JpegTestFiles::Sampling::S420, 11000, 11000)},
        {"progressive JPEG claiming 8000 x 8000", QStringLiteral("large.jpg"),
         ProgressiveClaiming(JpegTestFiles::Sampling::S444, 8000, 8000)},
        {"RLE8 bitmap claiming 8192 x 8192", QStringLiteral("huge.bmp"),
         BmpTestFiles::RleClaiming(8, 8192, 8192, 1024)},
    };
}

void AddRows()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    for (const Bomb& bomb : All())
        QTest::newRow(bomb.name) << bomb.fileName << bomb.bytes;
}

} // namespace PictureBombs
