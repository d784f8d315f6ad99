/*
 * Draws the program's icons from shapes in code, at whatever size is asked. The icon functions
 * choose a Picture and give an ArtworkIconEngine a callback to Render, which makes a transparent
 * square and lets Paint pick the drawing function. Those functions work in units of a 16 x 16 grid
 * through a GridPainter, which does the scaling and decides from the size whether the picture
 * counts as small. Each has two forms, a flat one aligned to pixels for small pictures and an
 * antialiased one with finer detail for larger ones, so a change of design usually has to be made
 * in both.
 */
#include "Artwork.h"

#include "ArtworkIconEngine.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace Artwork {

namespace {

// Every picture is designed on a 16 x 16 grid and scaled to the size asked.
constexpr double Grid = 16.0;
// Up to this size the shapes snap to whole pixels and are filled without antialiasing.
constexpr int SmallLimit = 24;

// One palette for all pictures: changing Bezel, for example, recolours both the monitor and the
// stopwatch. SkyFlat stands in for the gradient from SkyTop to SkyBottom in small pictures.
const QColor FrameBlue(0x1d, 0x3f, 0x7a);
const QColor SkyTop(0x4f, 0xb3, 0xf6);
const QColor SkyBottom(0xbf, 0xe8, 0xff);
const QColor SkyFlat(0x72, 0xc4, 0xfa);
const QColor SunYellow(0xff, 0xc8, 0x1e);
const QColor SunEdge(0xf0, 0x8c, 0x00);
const QColor HillLight(0x7c, 0xc8, 0x3c);
const QColor HillDark(0x23, 0x8a, 0x3b);
const QColor Bezel(0x33, 0x38, 0x40);
const QColor BezelLight(0x5a, 0x61, 0x6c);
const QColor SignRed(0xe3, 0x1b, 0x23);
const QColor Ink(0x16, 0x1a, 0x20);
const QColor Steel(0x6e, 0x77, 0x82);
const QColor SteelLight(0xb4, 0xbc, 0xc6);
const QColor PlusGreen(0x2b, 0x9d, 0x48);
const QColor PlusEdge(0x17, 0x66, 0x2c);
const QColor FolderBack(0xd6, 0x8f, 0x16);
const QColor FolderFront(0xf7, 0xc4, 0x3c);
const QColor HandleBlue(0x2b, 0x5c, 0xb8);
const QColor ToolDark(0x44, 0x4b, 0x55);

// Draws in grid units. In small pictures the corners of shapes are moved to the nearest pixel, so that edges
// are sharp and equal shapes stay equal.
class GridPainter
{
public:
    // Changes the painter's transform, hints and pen without restoring them; Paint wraps the whole
    // drawing in save and restore for that reason. Size 24 gives 1.5 pixels per unit and counts as
    // small, size 48 gives 3 and is antialiased.
    GridPainter(QPainter& painter, int size) : p(painter), m_unit(size / Grid), m_small(size <= SmallLimit)
    {
        p.scale(m_unit, m_unit);
        p.setRenderHint(QPainter::Antialiasing, !m_small);
        p.setPen(Qt::NoPen);
    }

    bool small() const { return m_small; }
    // At size 24, snap(3) takes 3 * 1.5 = 4.5 pixels, rounds to 5 and returns 5 / 1.5 = 3.33
    // units. Larger pictures get v back unchanged.
    double snap(double v) const { return m_small ? std::round(v * m_unit) / m_unit : v; }
    // Snaps both corners rather than a corner and a size, so two shapes that share an edge
    // coordinate still meet without a gap or an overlap.
    QRectF rect(double x0, double y0, double x1, double y1) const
    {
        return QRectF(QPointF(snap(x0), snap(y0)), QPointF(snap(x1), snap(y1)));
    }
    QRectF snapped(const QRectF& r) const { return rect(r.left(), r.top(), r.right(), r.bottom()); }
    // One pixel expressed in grid units.
    double pixel() const { return 1.0 / m_unit; }

    // A rectangle with rounded corners; small pictures cut the corner pixel instead.
    QPainterPath roundRect(const QRectF& r, double radius) const
    {
        QPainterPath path;
        if (m_small) {
            // In small pictures only the sign of the radius counts: above zero cuts one pixel off
            // each corner, zero leaves a plain rectangle.
            const double c = radius > 0 ? pixel() : 0.0;
            QPolygonF corners;
            corners << QPointF(r.left() + c, r.top()) << QPointF(r.right() - c, r.top())
                    << QPointF(r.right(), r.top() + c) << QPointF(r.right(), r.bottom() - c)
                    << QPointF(r.right() - c, r.bottom()) << QPointF(r.left() + c, r.bottom())
                    << QPointF(r.left(), r.bottom() - c) << QPointF(r.left(), r.top() + c);
            path.addPolygon(corners);
            path.closeSubpath();
        } else {
            path.addRoundedRect(r, radius, radius);
        }
        return path;
    }

    // A straight bar of the given width between two points, as a filled shape.
    static QPainterPath bar(QPointF a, QPointF b, double width, Qt::PenCapStyle cap = Qt::FlatCap)
    {
        // Returns an outline instead of drawing a line, since the pen is switched off and callers
        // unite the bars with other shapes.
        QPainterPath line(a);
        line.lineTo(b);
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setCapStyle(cap);
        return stroker.createStroke(line);
    }

    // An X of two pixel staircases in the square of span pixels at (left, top) pixels, thick pixels wide.
    void staircaseX(int left, int top, int span, int thick, const QColor& colour)
    {
        // Positions come in pixels and are turned back into grid units, because the painter is
        // scaled. With span 10 and thick 3 the first stroke shifts by 0, 1, 2, 2, 3, 4, 5, 5, 6, 7
        // pixels, so its last row ends exactly at the square's right edge; the second stroke is
        // its mirror image. A span of 1 gets no shift, which avoids dividing by zero.
        const double px = pixel();
        for (int i = 0; i < span; ++i) {
            // Each row moves right by about one pixel, so that the X is as tall as it is wide.
            const int shift = span > 1 ? int(std::lround(i * double(span - thick) / (span - 1))) : 0;
            fill(QRectF((left + shift) * px, (top + i) * px, thick * px, px), colour);
            fill(QRectF((left + span - shift - thick) * px, (top + i) * px, thick * px, px), colour);
        }
    }
    int pixels(double units) const { return int(std::round(units * m_unit)); }

    void fill(const QPainterPath& path, const QBrush& brush) { p.fillPath(path, brush); }
    void fill(const QRectF& r, const QBrush& brush) { p.fillRect(r, brush); }
    void ellipse(const QRectF& r, const QBrush& brush)
    {
        QPainterPath path;
        path.addEllipse(r);
        p.fillPath(path, brush);
    }

    // Open to the drawing functions for clipping, rotating and saving state. It is a reference, so
    // the painter has to outlive this object.
    QPainter& p;

private:
    double m_unit;
    bool m_small;
};

// The landscape of the emblem inside area: sky, sun, a light hill behind a dark one.
void drawScene(GridPainter& g, const QRectF& area)
{
    const double x = area.left();
    const double y = area.top();
    const double w = area.width();
    const double h = area.height();
    g.p.save();
    // The hills are ellipses far larger than area, and only the clip keeps them inside it. The
    // restore at the end lifts it again for whatever is drawn next.
    g.p.setClipRect(area);
    if (g.small()) {
        g.fill(area, SkyFlat);
    } else {
        QLinearGradient sky(area.topLeft(), area.bottomLeft());
        sky.setColorAt(0.0, SkyTop);
        sky.setColorAt(1.0, SkyBottom);
        g.fill(area, sky);
    }

    // The sun's diameter is 40% of the height, but at least three pixels in small pictures so that
    // it stays recognisable. In the emblem at size 16 the scene is 10 units high, which gives a
    // sun of 4 pixels.
    const double sun = std::max(h * 0.4, g.small() ? 3 * g.pixel() : 0.0);
    const QRectF sunRect =
        g.rect(x + w * 0.70 - sun / 2, y + h * 0.36 - sun / 2, x + w * 0.70 + sun / 2, y + h * 0.36 + sun / 2);
    if (!g.small()) {
        // The gradient's radius equals that of the ellipse below, sun / 2 + sun * 0.4, so the glow
        // reaches full transparency right at its edge.
        QRadialGradient glow(sunRect.center(), sun * 0.9);
        glow.setColorAt(0.0, QColor(255, 255, 230, 200));
        glow.setColorAt(1.0, QColor(255, 255, 230, 0));
        g.ellipse(sunRect.adjusted(-sun * 0.4, -sun * 0.4, sun * 0.4, sun * 0.4), glow);
        g.ellipse(sunRect, SunEdge);
        const double rim = sun * 0.09;
        g.ellipse(sunRect.adjusted(rim, rim, -rim, -rim), SunYellow);
    } else {
        g.ellipse(sunRect, SunYellow);
    }

    // Only the tops of the ellipses show: the light hill crests halfway down at 23% of the width,
    // the dark one 64% down at 86%. The later fill lies in front.
    g.ellipse(g.rect(x - w * 0.40, y + h * 0.50, x + w * 0.86, y + h * 1.80), HillLight);
    g.ellipse(g.rect(x + w * 0.14, y + h * 0.64, x + w * 1.58, y + h * 1.90), HillDark);
    g.p.restore();
}

void drawEmblem(GridPainter& g)
{
    const QRectF outer = g.rect(1, 2, 15, 14);
    const double border = g.small() ? g.pixel() : 0.8;
    const QRectF inner = g.snapped(outer.adjusted(border, border, -border, -border));
    // The frame is a full shape with the scene painted over its inside; what stays visible is a
    // border of one pixel in small pictures and 0.8 units in larger ones.
    g.fill(g.roundRect(outer, 2.2), FrameBlue);
    g.p.save();
    g.p.setClipPath(g.roundRect(inner, 1.5));
    drawScene(g, inner);
    g.p.restore();
}

void drawMonitor(GridPainter& g)
{
    // Stand first, so that the body covers the top of the neck.
    if (g.small()) {
        g.fill(g.rect(6, 12, 10, 13), Bezel);
        g.fill(g.rect(4, 13, 12, 15), Bezel);
    } else {
        g.fill(QRectF(6.5, 11.5, 3, 2), Bezel);
        g.fill(g.roundRect(QRectF(3.5, 13.2, 9, 1.8), 0.6), Bezel);
        g.fill(QRectF(4, 13.3, 8, 0.35), BezelLight);
    }
    const QRectF body = g.rect(0, 1, 16, 12);
    g.fill(g.roundRect(body, 1.2), Bezel);
    const double bezel = g.small() ? g.pixel() : 0.9;
    const QRectF screen = g.snapped(body.adjusted(bezel, bezel, -bezel, -bezel));
    if (!g.small())
        g.fill(g.roundRect(body.adjusted(0.25, 0.25, -0.25, -0.25), 1.0), BezelLight);
    if (!g.small())
        g.fill(g.roundRect(body.adjusted(0.45, 0.45, -0.45, -0.45), 0.9), Bezel);
    drawScene(g, screen);
}

void drawProhibition(GridPainter& g)
{
    // In small pictures the ring's centre sits on a pixel corner and its width is whole pixels.
    const QPointF centre = g.small() ? QPointF(8, g.snap(6)) : QPointF(8, 6.5);
    const double radius = g.small() ? g.snap(5) : 5.5;
    const double width = g.small() ? std::max(2 * g.pixel(), g.snap(1.6)) : 1.5;
    // Two circles in one path give a ring, because the default odd-even rule leaves the inner one
    // empty.
    QPainterPath ring;
    ring.addEllipse(centre, radius, radius);
    ring.addEllipse(centre, radius - width, radius - width);
    // The diagonal bar ends in the middle of the ring's band, which hides its flat ends: (5.5 -
    // 0.75) / 1.414 is about 3.36 units from the centre along each axis.
    const double d = (radius - width / 2) / std::sqrt(2.0);
    QPainterPath sign = ring.united(GridPainter::bar(centre + QPointF(-d, -d), centre + QPointF(d, d), width));
    if (!g.small()) {
        QPainterPathStroker halo;
        // The stroke is centred on the sign's outline, so half of it, 0.4 units, shows as a white
        // rim that sets the red off from the picture beneath.
        halo.setWidth(0.8);
        halo.setJoinStyle(Qt::RoundJoin);
        g.fill(halo.createStroke(sign).united(sign), QColor(255, 255, 255, 230));
    }
    g.fill(sign, SignRed);
}

void drawRedCross(GridPainter& g, const QRectF& box)
{
    if (g.small()) {
        // A box 10 units wide gives a span of 10 and strokes of 3 pixels at size 16, and a span of
        // 15 with strokes of 4 at size 24.
        const int span = g.pixels(box.width());
        g.staircaseX(g.pixels(box.left()), g.pixels(box.top()), span, std::max(2, span * 3 / 10), SignRed);
        return;
    }
    const double width = g.small() ? 2.0 : 2.2;
    QPainterPath cross = GridPainter::bar(box.topLeft(), box.bottomRight(), width)
                             .united(GridPainter::bar(box.topRight(), box.bottomLeft(), width));
    QPainterPathStroker halo;
    halo.setWidth(0.8);
    halo.setJoinStyle(Qt::MiterJoin);
    g.fill(halo.createStroke(cross).united(cross), QColor(255, 255, 255, 230));
    g.fill(cross, SignRed);
}

void drawStopwatch(GridPainter& g)
{
    // Crown and stem on top, a side button at two o'clock.
    g.fill(g.rect(7, 1.5, 9, 4), Bezel);
    g.fill(g.roundRect(g.small() ? g.rect(6, 0, 10, 2) : QRectF(5.5, 0, 5, 2), 0.5), Bezel);
    if (g.small()) {
        g.fill(g.rect(12, 4, 14, 6), Bezel);
    } else {
        // The button is drawn upright around the origin, then turned by 45 degrees and moved to
        // the casing's upper right. The restore keeps the dial from being turned as well.
        g.p.save();
        g.p.translate(12.4, 4.4);
        g.p.rotate(45);
        g.fill(g.roundRect(QRectF(-0.9, -1.6, 1.8, 1.8), 0.3), Bezel);
        g.p.restore();
    }
    const QRectF dial = g.rect(2, 4, 14, 16);
    g.ellipse(dial, Bezel);
    const double rim = g.small() ? g.pixel() : 1.0;
    const QRectF face = g.snapped(dial.adjusted(rim, rim, -rim, -rim));
    if (g.small()) {
        g.ellipse(face, Qt::white);
    } else {
        QRadialGradient shine(face.center() - QPointF(1.5, 1.5), face.width() * 0.8);
        shine.setColorAt(0.0, Qt::white);
        shine.setColorAt(1.0, QColor(0xdd, 0xe3, 0xea));
        g.ellipse(face, shine);
        // Minute marks every five minutes, the quarters longer.
        const QPointF c = face.center();
        const double r = face.width() / 2;
        for (int i = 0; i < 12; ++i) {
            // Angles run clockwise from twelve o'clock. As y grows downwards the cosine is
            // negated: i = 3 gives the direction (1, 0), the mark at three o'clock.
            const double a = i * M_PI / 6;
            const double inner = i % 3 == 0 ? r * 0.70 : r * 0.80;
            const QPointF dir(std::sin(a), -std::cos(a));
            g.fill(GridPainter::bar(c + dir * inner, c + dir * (r * 0.92), i % 3 == 0 ? 0.55 : 0.35), Ink);
        }
    }
    // One hand pointing up, with the hub.
    const QPointF c = dial.center();
    // Besides the upright hand there is a shorter one towards four o'clock. In small pictures the
    // two become an L made of two rectangles.
    if (g.small()) {
        g.fill(g.rect(7, 6, 9, 11), FrameBlue);
        g.fill(g.rect(9, 9, 11, 11), FrameBlue);
    } else {
        g.fill(GridPainter::bar(c, c + QPointF(0, -4.0), 0.7, Qt::RoundCap), FrameBlue);
        g.fill(GridPainter::bar(c, c + QPointF(2.2, 1.3), 0.7, Qt::RoundCap), FrameBlue);
        g.ellipse(QRectF(c - QPointF(0.8, 0.8), QSizeF(1.6, 1.6)), FrameBlue);
    }
}

void drawPlus(GridPainter& g)
{
    QPainterPath plus;
    if (g.small()) {
        g.fill(g.rect(6, 2, 10, 14), PlusGreen);
        g.fill(g.rect(2, 6, 14, 10), PlusGreen);
        return;
    }
    // Under the default odd-even rule the square where the two bars cross would be left empty; the
    // winding rule fills it.
    plus.setFillRule(Qt::WindingFill);
    plus.addRoundedRect(QRectF(6, 1.5, 4, 13), 0.6, 0.6);
    plus.addRoundedRect(QRectF(1.5, 6, 13, 4), 0.6, 0.6);
    g.fill(plus, PlusEdge);
    // The same plus drawn 0.6 units further in on every side, so that much of the darker colour
    // remains as an edge.
    QPainterPath inside;
    inside.setFillRule(Qt::WindingFill);
    inside.addRoundedRect(QRectF(6.6, 2.1, 2.8, 11.8), 0.3, 0.3);
    inside.addRoundedRect(QRectF(2.1, 6.6, 11.8, 2.8), 0.3, 0.3);
    QLinearGradient shade(QPointF(0, 2), QPointF(0, 14));
    shade.setColorAt(0.0, PlusGreen.lighter(125));
    shade.setColorAt(1.0, PlusGreen);
    g.fill(inside, shade);
}

void drawCross(GridPainter& g)
{
    if (g.small()) {
        // Pixel staircases, so that both strokes look alike.
        const int size = g.pixels(Grid);
        // Size 16 gives a margin of 2, a span of 12 and strokes of 3 pixels; size 24 gives 4, 16
        // and 4.
        const int margin = size / 6;
        g.staircaseX(margin, margin, size - 2 * margin, std::max(2, size / 5), Ink);
        return;
    }
    const QPainterPath cross = GridPainter::bar(QPointF(3.2, 3.2), QPointF(12.8, 12.8), 2.6)
                                   .united(GridPainter::bar(QPointF(12.8, 3.2), QPointF(3.2, 12.8), 2.6));
    g.fill(cross, Ink);
}

void drawToolFolder(GridPainter& g)
{
    // The folder: back with its tab, then the front flap.
    g.fill(g.roundRect(g.rect(1, 3, 7, 5), 0.6), FolderBack);
    g.fill(g.roundRect(g.rect(1, 4, 15, 14), 0.8), FolderBack);
    if (g.small()) {
        g.fill(g.rect(1, 6, 15, 14), FolderFront);
    } else {
        // The flap's top edge sits about half a unit to the right of its bottom edge, which makes
        // it look tilted, and it starts low enough to leave a strip of the back visible.
        QPainterPath front;
        front.moveTo(1, 14);
        front.lineTo(1.6, 6.2);
        front.lineTo(15.4, 6.2);
        front.lineTo(14.9, 14);
        front.closeSubpath();
        QLinearGradient shade(QPointF(0, 6), QPointF(0, 14));
        shade.setColorAt(0.0, FolderFront.lighter(112));
        shade.setColorAt(1.0, FolderFront);
        g.fill(front, shade);
    }

    // A screwdriver from top left to bottom right, under a wrench the other way.
    if (g.small()) {
        // Drawn pixel by pixel on the 16 grid: w wrench, s shaft, b handle.
        static const char* const Tools[] = {
            "................", "................", "..........w..w..", "...s......w..w..",
            "....s.....wwww..", ".....s...wwwww..", "......s.www.....", ".......www......",
            "......www.b.....", ".....www.bbb....", "....www...bbb...", "...www.....bbb..",
            "..www.......bb..", "..ww............", "................", "................"};
        // Each letter fills one grid cell, so the table has to keep 16 rows of 16 characters. At
        // size 24 the snapped cells are 2 and 1 pixels wide in turn, yet neighbours share their
        // edges and no gaps appear.
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const char c = Tools[y][x];
                if (c != '.')
                    g.fill(g.rect(x, y, x + 1, y + 1), c == 'w' ? ToolDark : c == 's' ? Steel : HandleBlue);
            }
        }
        return;
    }
    g.fill(GridPainter::bar(QPointF(3.6, 5.2), QPointF(8.2, 9.8), 0.8, Qt::RoundCap), Steel);
    g.fill(GridPainter::bar(QPointF(8.0, 9.6), QPointF(12.6, 14.2), 2.1, Qt::RoundCap), HandleBlue);
    g.fill(GridPainter::bar(QPointF(8.6, 10.2), QPointF(12.0, 13.6), 0.5, Qt::RoundCap), HandleBlue.lighter(140));

    QPainterPath wrench = GridPainter::bar(QPointF(3.6, 13.4), QPointF(10.0, 7.0), 1.5, Qt::RoundCap);
    QPainterPath head;
    head.addEllipse(QPointF(11.2, 5.8), 2.5, 2.5);
    // The jaw is a slot drawn upright at the origin. The transform turns it by 45 degrees first
    // and then moves it to the head's centre, so it opens in line with the handle.
    QPainterPath jaw;
    jaw.addRect(QRectF(-0.7, -3.5, 1.4, 3.6));
    jaw = QTransform().translate(11.2, 5.8).rotate(45).map(jaw);
    // The slot is cut last; uniting the handle after the cut could fill part of it again.
    wrench = wrench.united(head).subtracted(jaw);
    // Half of this stroke lies outside the wrench, leaving a dark contour 0.25 units wide once the
    // light fill is on top.
    QPainterPathStroker edge;
    edge.setWidth(0.5);
    edge.setJoinStyle(Qt::RoundJoin);
    g.fill(edge.createStroke(wrench).united(wrench), Ink);
    g.fill(wrench, SteelLight);
}

} // namespace

// Draws in the square from the painter's current origin to size x size and leaves the painter's
// state as it found it. A size below 1 draws nothing.
void Paint(QPainter& painter, Picture which, int size)
{
    if (size < 1)
        return;
    painter.save();
    GridPainter g(painter, size);
    switch (which) {
    case Picture::Emblem:
        drawEmblem(g);
        break;
    case Picture::Monitor:
        drawMonitor(g);
        break;
    // The "off" pictures are the plain ones with a sign painted over them, so they follow any
    // change to the base drawing.
    case Picture::MonitorOff:
        drawMonitor(g);
        drawProhibition(g);
        break;
    case Picture::Stopwatch:
        drawStopwatch(g);
        break;
    case Picture::StopwatchOff:
        drawStopwatch(g);
        // Both boxes are centred on (8, 9); the small one uses whole units, which fall on pixel
        // edges at size 16.
        drawRedCross(g, g.small() ? QRectF(3, 4, 10, 10) : QRectF(2.5, 3.5, 11, 11));
        break;
    case Picture::Plus:
        drawPlus(g);
        break;
    case Picture::Cross:
        drawCross(g);
        break;
    case Picture::ToolFolder:
        drawToolFolder(g);
        break;
    }
    painter.restore();
}

QImage Render(Picture which, int size)
{
    if (size < 1)
        return QImage();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before shapes are laid over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Paint(painter, which, size);
    // Painting has to be finished before the image is handed on.
    painter.end();
    return image;
}

QIcon PictureIcon(Picture which)
{
    // The icon takes ownership of the engine. The callback holds its own copy of which, as it is
    // used after this function has returned.
    return QIcon(new ArtworkIconEngine([which](int size) { return Render(which, size); },
                                       QList<int>(std::begin(StandardSizes), std::end(StandardSizes))));
}

QIcon AppIcon()
{
    return PictureIcon(Picture::Emblem);
}

QIcon RotationStateIcon(bool active)
{
    return PictureIcon(active ? Picture::Monitor : Picture::MonitorOff);
}

QIcon RotationButtonIcon(bool active)
{
    return PictureIcon(active ? Picture::Stopwatch : Picture::StopwatchOff);
}

QIcon Glyph(GlyphKind kind)
{
    switch (kind) {
    case GlyphKind::Add:
        return PictureIcon(Picture::Plus);
    case GlyphKind::Remove:
        return PictureIcon(Picture::Cross);
    case GlyphKind::Options:
        return PictureIcon(Picture::ToolFolder);
    case GlyphKind::FullScreen:
        return PictureIcon(Picture::Monitor);
    case GlyphKind::About:
        return PictureIcon(Picture::Emblem);
    }
    // Reached only by a value outside the enumeration; the icon is then null.
    return QIcon();
}

} // namespace Artwork
