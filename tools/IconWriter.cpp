// Writes the program's icon for the desktop's icon theme at every standard size, as
// <folder>/<N>x<N>/apps/<name>.png, or a contact sheet of all the pictures (--sheet <file.png>) to look at them.
// Needs a Qt platform plugin only for QGuiApplication: run it with QT_QPA_PLATFORM=offscreen.

#include "ui/Artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Creates missing folders as it goes and overwrites existing icons. The first size that fails ends
// the run with 1, and the sizes written before it stay on disk.
int writeThemeIcons(const QString& folder, const QString& name)
{
    for (int size : Artwork::StandardSizes) {
        // The single size argument fills both %2 places, so 48 would give <folder>/48x48/apps.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, name);
        // mkpath also succeeds when the folder already exists, so the tool can be run again over
        // its earlier output.
        if (!QDir().mkpath(dir) || !Artwork::AppIcon().pixmap(size, size).toImage().save(file, "PNG")) {
            std::fprintf(stderr, "IconWriter: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

// Lays out one row per picture in three bands: light, dark, then magnified. Returns 0, or 1 if the
// file cannot be saved.
int writeSheet(const QString& file)
{
    const Artwork::Picture pictures[] = {Artwork::Picture::Emblem,       Artwork::Picture::Monitor,
                                         Artwork::Picture::MonitorOff,   Artwork::Picture::Stopwatch,
                                         Artwork::Picture::StopwatchOff, Artwork::Picture::Plus,
                                         Artwork::Picture::Cross,        Artwork::Picture::ToolFolder};
    const int sizes[] = {16, 22, 32, 64, 256};
    const int gap = 8;
    // Ends up as the width of one band: 8 + 24 + 30 + 40 + 72 + 264 = 438. The same gaps must be
    // used when drawing, or the bands drift apart.
    int width = gap;
    for (int size : sizes)
        width += size + gap;
    // Each row shows the pictures on a light and on a dark background, the small sizes also magnified.
    const int zoom = 4;
    // Sizes 16 and 22 each appear twice, on white and on dark: 2 * (64 + 8) + 2 * (88 + 8) = 336,
    // which makes the sheet 2 * 438 + 336 = 1212 wide.
    const int zoomWidth = 2 * (16 * zoom + gap) + 2 * (22 * zoom + gap);
    QImage sheet(width * 2 + zoomWidth, int(std::size(pictures)) * (256 + gap) + gap, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background has to be filled before anything is
    // drawn.
    sheet.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter painter(&sheet);
    painter.fillRect(width, 0, width, sheet.height(), QColor(0x30, 0x30, 0x30));
    int y = gap;
    for (Artwork::Picture which : pictures) {
        int x = gap;
        for (int size : sizes) {
            const QImage image = Artwork::Render(which, size);
            painter.drawImage(x, y, image);
            painter.drawImage(x + width, y, image);
            x += size + gap;
        }
        x = 2 * width;
        for (int size : {16, 22}) {
            // scaled() defaults to fast transformation without smoothing, so each pixel becomes a
            // sharp 4x4 block.
            const QImage image = Artwork::Render(which, size).scaled(size * zoom, size * zoom);
            painter.fillRect(x, y, size * zoom, size * zoom, QColor(0xff, 0xff, 0xff));
            painter.drawImage(x, y, image);
            x += size * zoom + gap;
            painter.fillRect(x, y, size * zoom, size * zoom, QColor(0x30, 0x30, 0x30));
            painter.drawImage(x, y, image);
            x += size * zoom + gap;
        }
        y += 256 + gap;
    }
    painter.end();
    if (!sheet.save(file, "PNG")) {
        std::fprintf(stderr, "IconWriter: cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}

// The small sizes magnified ten times, to judge them pixel by pixel.
int writeZoom(const QString& file)
{
    const int zoom = 10;
    // Relies on ToolFolder being the last picture; one added after it would be left out.
    const int count = int(Artwork::Picture::ToolFolder) + 1;
    // Each half is 16 + 2 + 22 + 2 + 24 = 66 pixels wide before zooming, so 660 after it. A row of
    // 25 leaves one pixel below the tallest icon.
    QImage sheet((16 + 22 + 24 + 4) * zoom * 2, count * 25 * zoom, QImage::Format_RGB32);
    sheet.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter painter(&sheet);
    for (int i = 0; i < count; ++i) {
        int x = 0;
        for (int size : {16, 22, 24}) {
            const QImage image = Artwork::Render(Artwork::Picture(i), size).scaled(size * zoom, size * zoom);
            painter.drawImage(x, i * 25 * zoom, image);
            painter.fillRect(x + sheet.width() / 2, i * 25 * zoom, size * zoom, size * zoom, QColor(0x30, 0x30, 0x30));
            painter.drawImage(x + sheet.width() / 2, i * 25 * zoom, image);
            x += (size + 2) * zoom;
        }
    }
    painter.end();
    return sheet.save(file, "PNG") ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The options are tested before the plain form, which also has three arguments and would take
    // "--sheet" for a folder.
    if (args.size() == 3 && args.at(1) == QLatin1String("--sheet"))
        return writeSheet(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--zoom"))
        return writeZoom(args.at(2));
    if (args.size() == 3)
        return writeThemeIcons(args.at(1), args.at(2));
    std::fprintf(stderr, "usage: IconWriter <folder> <icon name>\n       IconWriter --sheet <file.png>\n");
    return 2;
}
