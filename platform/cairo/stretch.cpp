#include "cairo/stretch.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace tavrin::platform::cairo {

namespace {

// Below this many pixels a second thread costs more than it saves.
constexpr long long kBandsFrom = 1LL << 19;

struct Picture {
    unsigned char* data;
    cairo_format_t format;
    int w, h, stride;

    static Picture of(cairo_surface_t* s) {
        return {cairo_image_surface_get_data(s), cairo_image_surface_get_format(s), cairo_image_surface_get_width(s),
                cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s)};
    }
};

// Rows [area.y, area.y + area.h) of the target, drawn through surfaces of
// their own over the same memory: no cairo object is shared between threads.
void draw_band(const Picture& target, const PixelRect& area, const Picture& picture, const PixelRect& dest) {
    cairo_surface_t* rows =
        cairo_image_surface_create_for_data(target.data + static_cast<std::ptrdiff_t>(area.y) * target.stride,
                                            target.format, target.w, area.h, target.stride);
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(picture.data, picture.format, picture.w, picture.h, picture.stride);
    cairo_t* cr = cairo_create(rows);
    cairo_rectangle(cr, area.x, 0, area.w, area.h);
    cairo_clip(cr);
    paint_stretched(cr, source, picture.w, picture.h, {dest.x, dest.y - area.y, dest.w, dest.h}, CAIRO_FILTER_GOOD);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    cairo_surface_destroy(rows);
}

}  // namespace

void paint_stretched(cairo_t* cr, cairo_surface_t* picture, int w, int h, const PixelRect& dest,
                     cairo_filter_t filter) {
    cairo_save(cr);
    cairo_translate(cr, dest.x, dest.y);
    cairo_scale(cr, static_cast<double>(dest.w) / w, static_cast<double>(dest.h) / h);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

bool stretch_smooth(cairo_surface_t* target, const PixelRect& area, cairo_surface_t* picture, const PixelRect& dest) {
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    cairo_surface_flush(target);
    cairo_surface_flush(picture);
    const Picture t = Picture::of(target), p = Picture::of(picture);
    const int x0 = std::max({area.x, dest.x, 0}), y0 = std::max({area.y, dest.y, 0});
    const int x1 = std::min({area.x + area.w, dest.x + dest.w, t.w});
    const int y1 = std::min({area.y + area.h, dest.y + dest.h, t.h});
    if (x1 <= x0 || y1 <= y0 || p.w <= 0 || p.h <= 0) return true;
    const PixelRect whole{x0, y0, x1 - x0, y1 - y0};
    const bool two = static_cast<long long>(whole.w) * whole.h >= kBandsFrom && whole.h >= 2 &&
                     std::thread::hardware_concurrency() > 1;
    if (!two) {
        draw_band(t, whole, p, dest);
    } else {
        // A whole picture is cut at the same row however it is placed: its
        // draw and its kept copy agree to the pixel.
        const int split = y0 + whole.h / 2;
        const PixelRect top{x0, y0, whole.w, split - y0};
        const PixelRect bottom{x0, split, whole.w, y1 - split};
        std::thread other;
        try {
            other = std::thread([&] { draw_band(t, bottom, p, dest); });
        } catch (const std::system_error&) {
            draw_band(t, bottom, p, dest);  // no thread to be had: one after the other
        }
        draw_band(t, top, p, dest);
        if (other.joinable()) other.join();
    }
    cairo_surface_mark_dirty_rectangle(target, whole.x, whole.y, whole.w, whole.h);
    return true;
}

}  // namespace tavrin::platform::cairo
