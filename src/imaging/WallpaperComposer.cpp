#include "WallpaperComposer.h"

#include "imaging/BmpReader.h"
#include "imaging/FitToArea.h"
#include "imaging/JpegDecoder.h"
#include "imaging/NearestStretch.h"
#include "imaging/PictureKind.h"
#include "platform/FreedMemory.h"

#include <QVector>

#include <algorithm>

namespace WallpaperComposer {

namespace {

// Makes canvas a Format_RGB32 image of the screen's size, black outside picture (which the caller then covers
// whole), keeping its memory when it already has that size and format. False when a new canvas cannot be
// allocated.
bool blackBars(QSize screen, const QRect& picture, QImage& canvas)
{
    if (canvas.size() != screen || canvas.format() != QImage::Format_RGB32) {
        // The old canvas goes first, so two never live at once.
        canvas = QImage();
        canvas = QImage(screen, QImage::Format_RGB32);
        if (canvas.isNull())
            return false;
    }
    const QRect inside = picture.intersected(canvas.rect());
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < canvas.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        if (y < inside.top() || y > inside.bottom() || inside.isEmpty()) {
            std::fill_n(line, canvas.width(), black);
            continue;
        }
        std::fill(line, line + inside.left(), black);
        std::fill(line + inside.left() + inside.width(), line + canvas.width(), black);
    }
    return true;
}

} // namespace

QRect PlacedRect(QSize picture, QSize screen)
{
    const QSize fitted = FitToArea(picture.width(), picture.height(), screen.width(), screen.height());
    return QRect((screen.width() - fitted.width()) / 2, (screen.height() - fitted.height()) / 2, fitted.width(),
                 fitted.height());
}

bool ComposeEachInto(const QString& path, const QList<QSize>& screens, const QList<QImage*>& canvases)
{
    if (screens.isEmpty() || screens.size() != canvases.size())
        return false;
    if (std::any_of(screens.cbegin(), screens.cend(), [](QSize screen) { return screen.isEmpty(); }))
        return false;
    switch (PictureKindOf(path)) {
    case PictureKind::Jpeg: {
        QSize picture;
        bool multiScan = false;
        if (!JpegDecoder::ReadHeader(path, &picture, &multiScan))
            return false;
        // A progressive file is decoded from coefficient arrays of the whole picture (72 MB for 24 megapixels).
        // It is rewritten as a sequential file in memory first, with the canvases let go, so that the arrays and
        // the canvases never take memory at the same time; the canvases are allocated again below.
        QByteArray sequential;
        if (multiScan) {
            for (QImage* canvas : canvases)
                *canvas = QImage();
            ReturnFreedMemory();
            JpegDecoder::RewriteSequential(path, &sequential);
        }
        // One decode for every size: the entropy decoding of the whole file is most of the work.
        QList<JpegDecoder::SampledTarget> targets;
        for (qsizetype i = 0; i < screens.size(); ++i) {
            const QRect rect = PlacedRect(picture, screens[i]);
            if (!blackBars(screens[i], rect, *canvases[i]))
                return false;
            targets.append({canvases[i], rect, NearestStretch::SourceIndexes(rect.width(), picture.width()),
                            NearestStretch::SourceIndexes(rect.height(), picture.height())});
        }
        const JpegDecoder::Status decoded = sequential.isEmpty() ? JpegDecoder::DecodeSampledEach(path, targets)
                                                                 : JpegDecoder::DecodeSampledEach(sequential, targets);
        return decoded == JpegDecoder::Status::Ok;
    }
    case PictureKind::Bmp: {
        int width = 0;
        int height = 0;
        // A bitmap without pixels leaves the wallpaper as it was rather than turning it black.
        if (!BmpReader::ReadHeader(path, width, height) || width <= 0 || height <= 0)
            return false;
        const QSize picture(width, height);
        // Only the rows the stretch samples are read, straight into each canvas, so a size costs its own rows.
        for (qsizetype i = 0; i < screens.size(); ++i) {
            QImage& canvas = *canvases[i];
            const QRect rect = PlacedRect(picture, screens[i]);
            if (!blackBars(screens[i], rect, canvas))
                return false;
            if (BmpReader::DecodeSampled(path, canvas, rect, NearestStretch::SourceIndexes(rect.width(), width),
                                         NearestStretch::SourceIndexes(rect.height(), height)) != BmpReader::Status::Ok)
                return false;
        }
        return true;
    }
    case PictureKind::None:
        break;
    }
    return false;
}

bool ComposeInto(const QString& path, QSize screen, QImage& canvas)
{
    return ComposeEachInto(path, {screen}, {&canvas});
}

QImage Compose(const QString& path, QSize screen)
{
    QImage canvas;
    return ComposeInto(path, screen, canvas) ? canvas : QImage();
}

} // namespace WallpaperComposer
