#include "back_buffer.h"

#include <cairo-xlib.h>

#include <algorithm>

namespace tavrin::platform::x11 {

namespace {
// X windows cannot be empty, and neither should their pictures.
PixelSize at_least_one(PixelSize s) { return {std::max(1, s.w), std::max(1, s.h)}; }
}  // namespace

BackBuffer::BackBuffer(Display* dpy, Window w, Visual* visual, PixelSize size, Rgb background)
    : size_(at_least_one(size)), background_(background) {
    image_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size_.w, size_.h);
    cairo_t* cr = cairo_create(image_);
    set_source(cr, background_);
    cairo_paint(cr);
    cairo_destroy(cr);
    window_ = cairo_xlib_surface_create(dpy, w, visual, size_.w, size_.h);
}

BackBuffer::~BackBuffer() {
    cairo_surface_destroy(window_);
    cairo_surface_destroy(image_);
}

void BackBuffer::resize(PixelSize size) {
    size = at_least_one(size);
    if (size == size_) return;
    cairo_surface_t* next = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.w, size.h);
    cairo_t* cr = cairo_create(next);
    set_source(cr, background_);
    cairo_paint(cr);
    cairo_set_source_surface(cr, image_, 0, 0);
    cairo_rectangle(cr, 0, 0, std::min(size.w, size_.w), std::min(size.h, size_.h));
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image_);
    image_ = next;
    size_ = size;
    cairo_xlib_surface_set_size(window_, size_.w, size_.h);
}

void BackBuffer::present(const PixelRect& r) {
    PixelRect clip = intersect(r, {0, 0, size_.w, size_.h});
    if (clip.empty()) return;
    cairo_surface_flush(image_);
    cairo_t* cr = cairo_create(window_);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image_, 0, 0);
    cairo_rectangle(cr, clip.x, clip.y, clip.w, clip.h);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(window_);
}

}  // namespace tavrin::platform::x11
