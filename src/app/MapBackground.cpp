#include "app/MapBackground.h"

#include <QGuiApplication>
#include <QWindow>
#include <memory>
#include <xcb/xcb.h>

namespace {
struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The visual's pixels are 0xRRGGBB words (the X servers of today); other
// layouts would need a conversion nobody has asked for.
bool rgbVisual(const xcb_setup_t *setup, xcb_visualid_t visual, uint8_t depth)
{
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            if (depths.data->depth != depth)
                continue;
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t *type = visuals.data;
                if (type->visual_id == visual)
                    return type->red_mask == 0xff0000 && type->green_mask == 0xff00 && type->blue_mask == 0xff;
            }
        }
    }
    return false;
}

// Pixmaps of `depth` take 32 bits a pixel, rows padded to 32 bits: QImage's
// RGB32 rows as they are.
bool wordPixels(const xcb_setup_t *setup, uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    }
    return false;
}
} // namespace

bool MapBackground::available()
{
    return connection() != nullptr;
}

bool MapBackground::place(QWindow *window, const QImage &frame)
{
    xcb_connection_t *c = connection();
    if (!c || !window || frame.isNull())
        return false;
    const auto id = xcb_window_t(window->winId());
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    if (!geometry || !attributes)
        return false;
    // A frame of another size would be tiled or cut: better none.
    if (frame.size() != QSize(geometry->width, geometry->height))
        return false;
    const xcb_setup_t *setup = xcb_get_setup(c);
    const uint8_t depth = geometry->depth;
    if ((depth != 24 && depth != 32) || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST
        || Q_BYTE_ORDER != Q_LITTLE_ENDIAN || !wordPixels(setup, depth) || !rgbVisual(setup, attributes->visual, depth))
        return false;
    // The software renderer's frame goes as it is (a depth-24 window ignores
    // the pixel's top byte); OpenGL's is read back as RGBA bytes.
    const QImage::Format format = frame.format();
    const bool asIs = format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32
                      || (depth == 24 && format == QImage::Format_ARGB32);
    const QImage pixels = asIs ? frame : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto pixmap = xcb_pixmap_t(xcb_generate_id(c));
    xcb_create_pixmap(c, depth, pixmap, id, geometry->width, geometry->height);
    const auto gc = xcb_gcontext_t(xcb_generate_id(c));
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // A request holds at most the server's maximum length (in 4-byte units,
    // header included): the picture goes in strips of whole rows.
    const qsizetype line = pixels.bytesPerLine();
    const qsizetype room = qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64;
    const int rows = int(std::max<qsizetype>(1, room / line));
    for (int y = 0; y < pixels.height(); y += rows) {
        const int strip = std::min(rows, pixels.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(pixels.width()), uint16_t(strip), 0,
                      int16_t(y), 0, depth, uint32_t(strip * line), pixels.constScanLine(y));
    }
    // Not waited for: the server takes the picture while start-up goes on,
    // and before the map, which comes later on the same connection.
    const uint32_t background = pixmap;
    xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXMAP, &background);
    // The window holds the pixmap as long as it needs it.
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    return true;
}

void MapBackground::remove(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle())
        return;
    const uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(c, xcb_window_t(window->winId()), XCB_CW_BACK_PIXMAP, &none);
    xcb_flush(c);
}
