#include "cairo/cairo_painter.h"

#include <algorithm>

#include "cairo/stretch.h"

namespace tavrin::platform::cairo {

void set_source(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, red_of(c) / 255.0, green_of(c) / 255.0, blue_of(c) / 255.0);
}

CairoPainter::CairoPainter(cairo_surface_t* target, const PixelRect& dirty, ImageCache& images, TextDrawer& text)
    : cr_(cairo_create(target)), images_(images), text_(text) {
    cairo_rectangle(cr_, dirty.x, dirty.y, dirty.w, dirty.h);
    cairo_clip(cr_);
}

CairoPainter::~CairoPainter() {
    while (clip_depth_ > 0) pop_clip();
    cairo_destroy(cr_);
}

void CairoPainter::fill_rect(const PixelRect& r, Rgb color) {
    if (r.empty()) return;
    set_source(cr_, color);
    cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
    cairo_fill(cr_);
}

void CairoPainter::draw_scaled(const Image& image, const PixelRect& dest, cairo_filter_t filter) {
    cairo_surface_t* src = images_.original(image);
    cairo_save(cr_);
    cairo_rectangle(cr_, dest.x, dest.y, dest.w, dest.h);
    cairo_clip(cr_);
    paint_stretched(cr_, src, image.width, image.height, dest, filter);
    cairo_restore(cr_);
    cairo_surface_destroy(src);
}

void CairoPainter::draw_image(const Image& image, const PixelRect& dest, bool smooth) {
    if (dest.empty() || image.width <= 0 || image.height <= 0) return;
    bool same_size = dest.w == image.width && dest.h == image.height;
    if (!smooth || same_size) {
        // Nearest: every destination pixel takes one source pixel, so thin
        // lines in small pictures keep their exact width and colour.
        draw_scaled(image, dest, CAIRO_FILTER_NEAREST);
        return;
    }
    // Drawn whole, the picture goes straight from the original: a filtered
    // copy would cost two more passes over a screen-sized picture on the way
    // to the first frame. The copy is made when a part is first drawn, and
    // its pixels are the same as the straight draw's.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    const bool whole = x1 <= dest.x && y1 <= dest.y && x2 >= dest.x + dest.w && y2 >= dest.y + dest.h;
    cairo_surface_t* scaled =
        whole ? images_.cached_scaled(image, dest.w, dest.h) : images_.scaled(image, dest.w, dest.h);
    if (!scaled) {
        cairo_surface_t* src = whole ? images_.original(image) : nullptr;
        const bool drawn = src && stretch_smooth(cairo_get_target(cr_), dest, src, dest);
        if (src) cairo_surface_destroy(src);
        if (!drawn) draw_scaled(image, dest, CAIRO_FILTER_GOOD);
        return;
    }
    cairo_set_source_surface(cr_, scaled, dest.x, dest.y);
    cairo_rectangle(cr_, dest.x, dest.y, dest.w, dest.h);
    cairo_fill(cr_);
    cairo_surface_destroy(scaled);
}

void CairoPainter::draw_text(const TextBlock& text, const PixelRect& box) { text_.draw(cr_, text, box); }

void CairoPainter::draw_argb(const std::uint32_t* pixels, int w, int h, int stride, int x, int y) {
    if (!pixels || w <= 0 || h <= 0 || stride < w) return;
    // Cairo only reads a source surface; the cast does not lead to writes.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels));
    cairo_surface_t* src = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, stride * 4);
    cairo_set_source_surface(cr_, src, x, y);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
    cairo_surface_destroy(src);
}

void CairoPainter::push_clip(const PixelRect& r) {
    cairo_save(cr_);
    cairo_rectangle(cr_, r.x, r.y, std::max(0, r.w), std::max(0, r.h));
    cairo_clip(cr_);
    ++clip_depth_;
}

void CairoPainter::pop_clip() {
    if (clip_depth_ == 0) return;
    cairo_restore(cr_);
    --clip_depth_;
}

}  // namespace tavrin::platform::cairo
