#include "X11RootWallpaperInstaller.h"
#include "XcbHandles.h"

#include "platform/FileAccess.h"

#include <QFile>

#include "X11PixelRows.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

using Xcb::Connection;
using Xcb::Reply;

// The root window's pixel layout and the bytes of one of its rows.
struct RootLayout
{
    X11PixelLayout pixels;
    int stride = 0; // bytes per row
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

std::optional<RootLayout> rootLayout(xcb_connection_t* connection, const xcb_screen_t* screen)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    RootLayout layout;
    X11PixelLayout& pixels = layout.pixels;
    bool found = false;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0 && !found; xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual) {
                if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR) {
                    return std::nullopt;
                }
                pixels.depth = d.data->depth;
                pixels.redMask = v.data->red_mask;
                pixels.greenMask = v.data->green_mask;
                pixels.blueMask = v.data->blue_mask;
                found = true;
                break;
            }
        }
    }
    if (!found || (pixels.depth != 24 && pixels.depth != 32)) {
        return std::nullopt;
    }
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
        if (f.data->depth == pixels.depth) {
            if (f.data->bits_per_pixel != 32 || f.data->scanline_pad == 0 || f.data->scanline_pad % 8 != 0) {
                return std::nullopt;
            }
            const int padBytes = f.data->scanline_pad / 8;
            const int rowBytes = screen->width_in_pixels * 4;
            layout.stride = (rowBytes + padBytes - 1) / padBytes * padBytes;
            pixels.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
            return layout;
        }
    }
    return std::nullopt;
}

// Fills rows [firstRow, firstRow + rows) of the screen into out, stride bytes apart: the picture centred, black
// around it.
void screenRows(const QImage& picture, int width, int height, int stride, const X11PixelRows& convert, int firstRow,
                int rows, uint8_t* out)
{
    const int left = (width - picture.width()) / 2;
    const int top = (height - picture.height()) / 2;
    // The columns of the screen the picture covers, and the first of its own columns they show.
    const int from = std::max(0, left);
    const int to = std::min(width, left + picture.width());
    const QRgb black = qRgb(0, 0, 0);
    uint8_t blackPixel[4];
    convert.write(&black, 1, blackPixel);
    const auto fillBlack = [&](uint8_t* row, int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            std::memcpy(row + size_t(x) * 4, blackPixel, 4);
        }
    };
    for (int i = 0; i < rows; ++i) {
        uint8_t* row = out + size_t(i) * size_t(stride);
        const int sy = firstRow + i - top;
        if (sy < 0 || sy >= picture.height() || from >= to) {
            fillBlack(row, 0, width);
            continue;
        }
        fillBlack(row, 0, from);
        convert.write(reinterpret_cast<const QRgb*>(picture.constScanLine(sy)) + (from - left), to - from,
                      row + size_t(from) * 4);
        fillBlack(row, to, width);
    }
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

// Rows go out in bands of about this many bytes: the buffer they pass through is the band, never the whole screen.
constexpr size_t BandBytes = size_t(4) << 20;

// A band of rows sent through a shared memory segment the server reads from; the next band is written only once
// the server has read the last one.
class SharedBand
{
public:
    SharedBand(xcb_connection_t* connection, size_t bytes) : m_connection(connection)
    {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
        if (!extension || !extension->present) {
            return;
        }
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) {
            return;
        }
        void* address = shmat(id, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return;
        }
        m_address = static_cast<uint8_t*>(address);
        m_segment = xcb_generate_id(connection);
        // A server on another machine cannot reach the segment and refuses it.
        Reply<xcb_generic_error_t> error(
            xcb_request_check(connection, xcb_shm_attach_checked(connection, m_segment, uint32_t(id), 1)));
        // Once both sides hold it, the segment goes when the last of them lets go, even if we never get there.
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
            m_segment = 0;
        }
    }
    ~SharedBand()
    {
        if (m_segment != 0) {
            xcb_shm_detach(m_connection, m_segment);
        }
        if (m_address) {
            shmdt(m_address);
        }
    }
    SharedBand(const SharedBand&) = delete;
    SharedBand& operator=(const SharedBand&) = delete;

    bool isValid() const { return m_segment != 0; }
    uint8_t* data() const { return m_address; }
    xcb_shm_seg_t segment() const { return m_segment; }

private:
    xcb_connection_t* m_connection;
    uint8_t* m_address = nullptr;
    xcb_shm_seg_t m_segment = 0;
};

void roundTrip(xcb_connection_t* connection)
{
    Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

X11RootWallpaperInstaller::X11RootWallpaperInstaller(const QString& display, Transfer transfer)
    : m_display(display), m_transfer(transfer)
{}

void X11RootWallpaperInstaller::Install(const QString& bmpPath)
{
    QFile file;
    QImage image;
    if (FileAccess::OpenRegular(bmpPath, file) && image.load(&file, "BMP")) {
        Install(image);
    }
}

void X11RootWallpaperInstaller::InstallComposed(const QString&, const QImage& canvas)
{
    Install(canvas);
}

void X11RootWallpaperInstaller::Install(const QImage& image)
{
    if (image.isNull() || m_display.isEmpty()) {
        return;
    }
    // The composed canvas is RGB32 already and is used as it is; anything else is converted once.
    const QImage picture = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const QByteArray displayName = m_display.toLocal8Bit();
    int screenNumber = 0;
    // A connection of its own, closed at the end: the pixmap must belong to a client that is gone (see the class).
    const Connection connection(xcb_connect(displayName.constData(), &screenNumber));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) {
        return;
    }
    const xcb_screen_t* screen = screenOf(c, screenNumber);
    if (!screen) {
        return;
    }
    const std::optional<RootLayout> layout = rootLayout(c, screen);
    if (!layout) {
        return;
    }
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    const xcb_window_t root = screen->root;
    const uint8_t depth = layout->pixels.depth;
    const size_t stride = size_t(layout->stride);
    const X11PixelRows convert(layout->pixels);

    // One request may not exceed the server's limit (bigger with BIG-REQUESTS): send the rows in slices,
    // leaving room for the request's own header.
    const uint64_t maxRequestBytes = uint64_t(xcb_get_maximum_request_length(c)) * 4;
    constexpr uint64_t HeaderRoom = 64;
    if (maxRequestBytes <= HeaderRoom + stride) {
        return;
    }
    const int rowsPerRequest = int(qMin<uint64_t>((maxRequestBytes - HeaderRoom) / stride, uint64_t(height)));
    const int rowsPerBand = std::max(1, std::min(int(BandBytes / stride), height));

    // The pixmap must outlive this connection; the next root setter frees it with KillClient.
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_TEMPORARY);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    if (Reply<xcb_generic_error_t> error(
            xcb_request_check(c, xcb_create_pixmap_checked(c, depth, pixmap, root, uint16_t(width), uint16_t(height))));
        error) {
        return; // out of server memory: the current background stays
    }
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    std::optional<SharedBand> shared;
    if (m_transfer == Transfer::SharedMemoryWhenOffered) {
        shared.emplace(c, stride * size_t(rowsPerBand));
    }
    if (shared && shared->isValid()) {
        for (int y = 0; y < height; y += rowsPerBand) {
            const int rows = qMin(rowsPerBand, height - y);
            screenRows(picture, width, height, int(stride), convert, y, rows, shared->data());
            xcb_shm_put_image(c, pixmap, gc, uint16_t(width), uint16_t(rows), 0, 0, uint16_t(width), uint16_t(rows), 0,
                              int16_t(y), depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shared->segment(), 0);
            // The server has read the band once it answers: the segment may take the next one.
            roundTrip(c);
        }
    } else {
        // Over the socket, one request at a time through a buffer of one request's rows.
        const int rowsPerSlice = std::min(rowsPerRequest, rowsPerBand);
        std::vector<uint8_t> band(stride * size_t(rowsPerSlice));
        for (int y = 0; y < height; y += rowsPerSlice) {
            const int rows = qMin(rowsPerSlice, height - y);
            screenRows(picture, width, height, int(stride), convert, y, rows, band.data());
            // xcb has written or copied the bytes when it returns, so the buffer may take the next rows.
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width), uint16_t(rows), 0, int16_t(y), 0,
                          depth, uint32_t(size_t(rows) * stride), band.data());
        }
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
