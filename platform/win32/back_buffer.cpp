/*
 * Keeps a window's picture in a cairo surface backed by a GDI bitmap. Each surface is first
 * painted with the background. Resizing makes a new surface and copies the overlapping part of the
 * old one into it. Presenting copies a rectangle through the surface's device context.
 */
#include "back_buffer.h"

#include <algorithm>

#include "cairo/cairo_painter.h"

namespace tavrin::platform::win32 {

namespace {
// Clamps each side to at least 1, so a size of {0, -3} becomes {1, 1}.
PixelSize at_least_one(PixelSize s) { return {std::max(1, s.w), std::max(1, s.h)}; }

cairo_surface_t* make_surface(PixelSize s, Rgb background) {
    cairo_surface_t* surface = cairo_win32_surface_create_with_dib(CAIRO_FORMAT_RGB24, s.w, s.h);
    cairo_t* cr = cairo_create(surface);
    cairo::set_source(cr, background);
    cairo_paint(cr);
    cairo_destroy(cr);
    return surface;
}
}  // namespace

BackBuffer::BackBuffer(PixelSize size, Rgb background)
    : surface_(make_surface(at_least_one(size), background)), size_(at_least_one(size)), background_(background) {}

BackBuffer::~BackBuffer() { cairo_surface_destroy(surface_); }

void BackBuffer::resize(PixelSize size) {
    size = at_least_one(size);
    if (size == size_) return;
    cairo_surface_t* next = make_surface(size, background_);
    cairo_t* cr = cairo_create(next);
    cairo_set_source_surface(cr, surface_, 0, 0);
    // Only the top-left overlap is copied: going from 300x200 to 200x400 copies 200x200, and the
    // rest keeps the background.
    cairo_rectangle(cr, 0, 0, std::min(size.w, size_.w), std::min(size.h, size_.h));
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface_);
    surface_ = next;
    size_ = size;
}

void BackBuffer::present(HDC target, const RECT& r, POINT offset) {
    // Writes cairo's pending drawing into the bitmap before GDI reads it.
    cairo_surface_flush(surface_);
    HDC source = cairo_win32_surface_get_dc(surface_);
    // `r` is in picture coordinates; only the destination is shifted by `offset`.
    BitBlt(target, r.left + offset.x, r.top + offset.y, r.right - r.left, r.bottom - r.top, source, r.left, r.top,
           SRCCOPY);
}

}  // namespace tavrin::platform::win32
