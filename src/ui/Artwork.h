#pragma once

#include <QIcon>
#include <QImage>

class QPainter;

// The program's pictures, drawn by code so that they are crisp at every size: the emblem (a landscape photo,
// a sun over two hills in a rounded frame), the state images of the tray and the rotation button, and the
// tool bar glyphs. Up to 24 pixels the shapes follow the pixel grid and are drawn without antialiasing.
namespace Artwork {

enum class Picture
{
    Emblem,       // the program's emblem
    Monitor,      // a monitor showing the emblem
    MonitorOff,   // the same monitor, the emblem struck through by a red prohibition sign
    Stopwatch,    // a stopwatch
    StopwatchOff, // the same stopwatch crossed out by a red X
    Plus,         // a plus sign
    Cross,        // a black X
    ToolFolder,   // a folder with tools
};

// The tool bar's glyphs.
enum class GlyphKind
{
    Add,        // "Ajouter": a plus sign
    Remove,     // "Supprimer": a black X
    Options,    // "Options": a folder with tools
    FullScreen, // "Afficher plein écran": a monitor with the emblem
    About,      // "A Propos": the emblem
};

// The sizes the desktop icon themes use; the icons render exactly at these and at any other size asked.
inline constexpr int StandardSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The program's icon: the emblem alone.
QIcon AppIcon();
// The rotation's state as the windows and the notification area show it: a monitor with the emblem while the
// rotation runs, the same struck through while it rests.
QIcon RotationStateIcon(bool active);
// The rotation button's face: a stopwatch while the rotation runs, crossed out while it rests.
QIcon RotationButtonIcon(bool active);
QIcon Glyph(GlyphKind kind);
QIcon PictureIcon(Picture which);

// The picture in a size x size image with a transparent background (premultiplied ARGB); null when size < 1.
QImage Render(Picture which, int size);
// Paints the picture into the square (0, 0, size, size) of the painter's current coordinates.
void Paint(QPainter& painter, Picture which, int size);

} // namespace Artwork
