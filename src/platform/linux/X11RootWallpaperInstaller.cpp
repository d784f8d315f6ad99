#include "X11RootWallpaperInstaller.h"

#include "platform/FileAccess.h"

#include <QFile>

#include <xcb/xcb.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Disconnect
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// How the server wants the root window's pixels laid out in a ZPixmap image.
struct PixelLayout
{
    uint8_t depth = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    int stride = 0; // bytes per row
    bool msbFirst = false;
};

xcb_screen_t* screenOf(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; it.rem > 0; --number, xcb_screen_next(&it)) {
        if (number == 0) {
            return it.data;
        }
    }
    return nullptr;
}

std::optional<PixelLayout> rootLayout(xcb_connection_t* connection, const xcb_screen_t* screen)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    PixelLayout layout;
    bool found = false;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0 && !found; xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual) {
                if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR) {
                    return std::nullopt;
                }
                layout.depth = d.data->depth;
                layout.redMask = v.data->red_mask;
                layout.greenMask = v.data->green_mask;
                layout.blueMask = v.data->blue_mask;
                found = true;
                break;
            }
        }
    }
    if (!found || (layout.depth != 24 && layout.depth != 32)) {
        return std::nullopt;
    }
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
        if (f.data->depth == layout.depth) {
            if (f.data->bits_per_pixel != 32 || f.data->scanline_pad == 0 || f.data->scanline_pad % 8 != 0) {
                return std::nullopt;
            }
            const int padBytes = f.data->scanline_pad / 8;
            const int rowBytes = screen->width_in_pixels * 4;
            layout.stride = (rowBytes + padBytes - 1) / padBytes * padBytes;
            layout.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
            return layout;
        }
    }
    return std::nullopt;
}

// An 8-bit channel placed in a mask of up to 8 contiguous bits.
uint32_t placeChannel(int value, uint32_t mask)
{
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t scaled = bits >= 8 ? uint32_t(value) << (bits - 8) : uint32_t(value) >> (8 - bits);
    return (scaled << shift) & mask;
}

// The picture centred on a screen-sized black canvas, as the server's pixel bytes.
std::vector<uint8_t> screenBytes(const QImage& picture, int width, int height, const PixelLayout& layout)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const int left = (width - source.width()) / 2;
    const int top = (height - source.height()) / 2;
    // Bits of a 32-bit depth that are neither red, green nor blue are alpha: opaque.
    const uint32_t otherBits =
        layout.depth == 32 ? ~(layout.redMask | layout.greenMask | layout.blueMask) : uint32_t(0);

    std::vector<uint8_t> bytes(size_t(layout.stride) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const int sy = y - top;
        uint8_t* row = bytes.data() + size_t(y) * size_t(layout.stride);
        const QRgb* sourceRow =
            sy >= 0 && sy < source.height() ? reinterpret_cast<const QRgb*>(source.constScanLine(sy)) : nullptr;
        for (int x = 0; x < width; ++x) {
            const int sx = x - left;
            const QRgb rgb = sourceRow && sx >= 0 && sx < source.width() ? sourceRow[sx] : qRgb(0, 0, 0);
            const uint32_t pixel = placeChannel(qRed(rgb), layout.redMask) |
                                   placeChannel(qGreen(rgb), layout.greenMask) |
                                   placeChannel(qBlue(rgb), layout.blueMask) | otherBits;
            uint8_t* out = row + size_t(x) * 4;
            for (int i = 0; i < 4; ++i) {
                const int shift = layout.msbFirst ? 8 * (3 - i) : 8 * i;
                out[i] = uint8_t(pixel >> shift);
            }
        }
    }
    return bytes;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The pixmap a root property names; none when it is missing or of another kind.
xcb_pixmap_t pixmapProperty(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t property)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4) {
        return XCB_PIXMAP_NONE;
    }
    xcb_pixmap_t pixmap = XCB_PIXMAP_NONE;
    std::memcpy(&pixmap, xcb_get_property_value(reply.get()), sizeof pixmap);
    return pixmap;
}

} // namespace

X11RootWallpaperInstaller::X11RootWallpaperInstaller(const QString& display) : m_display(display)
{}

void X11RootWallpaperInstaller::Install(const QString& bmpPath)
{
    QFile file;
    QImage image;
    if (FileAccess::OpenRegular(bmpPath, file) && image.load(&file, "BMP")) {
        Install(image);
    }
}

void X11RootWallpaperInstaller::Install(const QImage& image)
{
    if (image.isNull() || m_display.isEmpty()) {
        return;
    }
    const QByteArray displayName = m_display.toLocal8Bit();
    int screenNumber = 0;
    const Connection connection(xcb_connect(displayName.constData(), &screenNumber));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) {
        return;
    }
    const xcb_screen_t* screen = screenOf(c, screenNumber);
    if (!screen) {
        return;
    }
    const std::optional<PixelLayout> layout = rootLayout(c, screen);
    if (!layout) {
        return;
    }
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    const xcb_window_t root = screen->root;

    // One request may not exceed the server's limit (bigger with BIG-REQUESTS): send the rows in slices,
    // leaving room for the request's own header.
    const uint64_t maxRequestBytes = uint64_t(xcb_get_maximum_request_length(c)) * 4;
    constexpr uint64_t HeaderRoom = 64;
    if (maxRequestBytes <= HeaderRoom + uint64_t(layout->stride)) {
        return;
    }
    const int rowsPerRequest =
        int(qMin<uint64_t>((maxRequestBytes - HeaderRoom) / uint64_t(layout->stride), uint64_t(height)));
    const std::vector<uint8_t> bytes = screenBytes(image, width, height, *layout);

    // The pixmap must outlive this connection; the next root setter frees it with KillClient.
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_TEMPORARY);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    if (Reply<xcb_generic_error_t> error(xcb_request_check(
            c, xcb_create_pixmap_checked(c, layout->depth, pixmap, root, uint16_t(width), uint16_t(height))));
        error) {
        return; // out of server memory: the current background stays
    }
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    for (int y = 0; y < height; y += rowsPerRequest) {
        const int rows = qMin(rowsPerRequest, height - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width), uint16_t(rows), 0, int16_t(y), 0,
                      layout->depth, uint32_t(rows) * uint32_t(layout->stride),
                      bytes.data() + size_t(y) * size_t(layout->stride));
    }
    xcb_free_gc(c, gc);

    const xcb_atom_t rootPixmapAtom = atom(c, "_XROOTPMAP_ID");
    const xcb_atom_t esetrootAtom = atom(c, "ESETROOT_PMAP_ID");
    if (rootPixmapAtom == XCB_ATOM_NONE || esetrootAtom == XCB_ATOM_NONE) {
        xcb_free_pixmap(c, pixmap);
        return;
    }

    // Read the previous setter's pixmap and replace it in one step, so that two setters cannot both free it.
    xcb_grab_server(c);
    const xcb_pixmap_t previous = pixmapProperty(c, root, esetrootAtom);
    const bool previousIsShared = previous != XCB_PIXMAP_NONE && pixmapProperty(c, root, rootPixmapAtom) == previous;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, rootPixmapAtom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, esetrootAtom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
    if (previousIsShared && previous != pixmap) {
        xcb_kill_client(c, previous);
    }
    xcb_clear_area(c, 1, root, 0, 0, 0, 0);
    xcb_ungrab_server(c);
    // A round trip, so that everything has been carried out before the connection closes and we return.
    Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}
