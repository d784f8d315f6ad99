/*
 * Copies the pixels of the root window or of one drawable from an X server into a QImage. The
 * public functions differ in what they hand to grab(), which connects, finds the default screen
 * and its visual, clips the area, fetches the image and rebuilds each pixel from the visual's
 * colour masks.
 */
#include "X11Grab.h"
#include "X11Connection.h"

#include <xcb/xcb.h>

#include <bit>

namespace {

// A channel held in mask, as 8 bits.
int channel(uint32_t pixel, uint32_t mask)
{
    // For a zero mask countr_zero() gives 32, and shifting a 32-bit value that far is undefined.
    if (mask == 0) {
        return 0;
    }
    const int bits = std::popcount(mask);
    const uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    // Wide channels lose their low bits, narrow ones get zeros below: 1023 in 10 bits becomes 255,
    // 31 in 5 bits becomes 248.
    return bits >= 8 ? int(value >> (bits - 8)) : int(value << (8 - bits));
}

// The screen gives only the id of its root visual; the masks are in the visual's own entry, which
// has to be searched for under each depth.
const xcb_visualtype_t* rootVisual(const xcb_screen_t* screen)
{
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0; xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual) {
                return v.data;
            }
        }
    }
    return nullptr;
}

QImage grab(const QString& display, uint32_t drawable, bool useRoot, QRect area = QRect())
{
    int screenNumber = 0;
    const Xcb::Connection connection = connectToX(display, &screenNumber);
    if (!connection) {
        return {};
    }
    xcb_connection_t* c = connection.get();
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return {};
    }
    const xcb_screen_t* screen = screens.data;
    const xcb_visualtype_t* visual = rootVisual(screen);
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR ||
        (screen->root_depth != 24 && screen->root_depth != 32)) {
        return {};
    }
    if (useRoot) {
        drawable = screen->root;
    }
    Xcb::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, drawable), nullptr));
    // The pixels are decoded with the root visual's masks, so another depth would give wrong
    // colours.
    if (!geometry || geometry->depth != screen->root_depth) {
        return {};
    }
    const QRect whole(0, 0, geometry->width, geometry->height);
    // A null area means the whole drawable. Others are clipped, since the server refuses a
    // rectangle that reaches outside a pixmap or the screen: x 300 and width 40 on a 320-pixel
    // screen leave 20 columns.
    area = area.isNull() ? whole : area.intersected(whole);
    if (area.isEmpty()) {
        return {};
    }
    const int width = area.width();
    const int height = area.height();
    Xcb::Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(area.x()), int16_t(area.y()),
                                          uint16_t(width), uint16_t(height), ~0u),
                            nullptr));
    if (!image) {
        return {};
    }
    const int length = xcb_get_image_data_length(image.get());
    if (height == 0 || length < width * 4 * height) {
        return {};
    }
    const int stride = length / height;
    const uint8_t* data = xcb_get_image_data(image.get());
    const bool msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;

    QImage result(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + y * stride;
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint8_t* b = row + x * 4;
            // The bytes come in the server's order, which need not be this machine's.
            const uint32_t pixel = msbFirst
                                       ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                                       : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
            out[x] = qRgb(channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                          channel(pixel, visual->blue_mask));
        }
    }
    return result;
}

} // namespace

QImage X11Grab::rootWindow(const QString& display)
{
    return grab(display, 0, true);
}

QImage X11Grab::rootArea(const QString& display, const QRect& area)
{
    // Caught here because grab() would take a null area as a request for the whole window.
    return area.isEmpty() ? QImage() : grab(display, 0, true, area);
}

QImage X11Grab::drawable(const QString& display, uint32_t drawable)
{
    return grab(display, drawable, false);
}
