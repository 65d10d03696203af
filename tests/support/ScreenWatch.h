#pragma once

// What an X screen shows, read back from the server, for checks of what a
// starting app's window looks like the moment it maps. The root is painted
// one colour first, so a window that maps before it has drawn anything is
// seen showing that colour. Plain xcb (the start-up benchmark's watcher uses
// it without Qt).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <time.h>
#include <xcb/xcb.h>

class ScreenWatch
{
public:
    // A colour no window of ours draws.
    static constexpr uint32_t kUnder = 0xff00ff;

    ScreenWatch()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
            if (formats.data->depth == xcb_setup_roots_iterator(setup).data->root_depth)
                m_wordPixels = formats.data->bits_per_pixel == 32;
        }
        const uint32_t values[] = {kUnder, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(m_c, m_root, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_clear_area(m_c, 0, m_root, 0, 0, 0, 0);
        // Painted before anything starts.
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }
    ~ScreenWatch() { xcb_disconnect(m_c); }
    ScreenWatch(const ScreenWatch &) = delete;
    ScreenWatch &operator=(const ScreenWatch &) = delete;

    bool connected() const { return !xcb_connection_has_error(m_c) && m_wordPixels; }

    // The next top-level window of at least 100x100 that maps within
    // `timeoutMs` (0 when none does); when it was seen mapping, CLOCK_MONOTONIC
    // nanoseconds, in `atNs`.
    xcb_window_t waitForMap(int timeoutMs, int64_t *atNs = nullptr)
    {
        const int64_t deadline = nowNs() + int64_t(timeoutMs) * 1000000;
        while (connected()) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
                if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                    continue;
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (map->event != m_root || map->override_redirect)
                    continue;
                const int64_t seen = nowNs();
                if (area(map->window).width >= 100) {
                    if (atNs)
                        *atNs = seen;
                    return map->window;
                }
            }
            const int64_t left = deadline - nowNs();
            if (left <= 0)
                return 0;
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            poll(&fd, 1, int(std::min<int64_t>(left / 1000000 + 1, 100)));
        }
        return 0;
    }

    // The share of `window`'s area that shows the root's colour (sampled
    // rows across it): 1 for a window that shows nothing of its own yet, 0 for
    // one drawn all over; -1 when it cannot be read.
    double underShare(xcb_window_t window)
    {
        const Area where = area(window);
        if (where.width <= 0 || where.height <= 0)
            return -1;
        constexpr int kRows = 16;
        xcb_get_image_cookie_t cookies[kRows];
        for (int i = 0; i < kRows; ++i) {
            const int y = where.y + where.height * (2 * i + 1) / (2 * kRows);
            cookies[i] = xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(where.x), int16_t(y),
                                       uint16_t(where.width), 1, ~0u);
        }
        long under = 0, all = 0;
        for (xcb_get_image_cookie_t cookie : cookies) {
            const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
                xcb_get_image_reply(m_c, cookie, nullptr), &std::free);
            if (!image)
                return -1;
            const auto *pixels = reinterpret_cast<const uint32_t *>(xcb_get_image_data(image.get()));
            for (int x = 0; x < where.width; ++x)
                under += (pixels[x] & 0xffffff) == kUnder;
            all += where.width;
        }
        return double(under) / double(all);
    }

    // Asks `window` to close as a window manager does when its close button
    // is pressed (WM_DELETE_WINDOW).
    void askToClose(xcb_window_t window)
    {
        const xcb_atom_t protocols = atom("WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(m_c);
    }

    static int64_t nowNs()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

private:
    struct Area
    {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // The window's area on the screen, cut to the screen.
    Area area(xcb_window_t window)
    {
        const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr), &std::free);
        const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
            xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr),
            &std::free);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        if (!geometry || !origin)
            return {};
        const int left = std::max<int>(origin->dst_x, 0), top = std::max<int>(origin->dst_y, 0);
        const int right = std::min<int>(origin->dst_x + geometry->width, screen->width_in_pixels);
        const int bottom = std::min<int>(origin->dst_y + geometry->height, screen->height_in_pixels);
        return {left, top, right - left, bottom - top};
    }

    xcb_atom_t atom(const char *name)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    bool m_wordPixels = false;
};
