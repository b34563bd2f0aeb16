/*
 * Holds a window's picture and copies rectangles of it to the window. The picture lives in shared
 * memory when ShmImage can make it; otherwise it is a cairo image copied through a cairo Xlib
 * surface. Area that is new after creation or a resize is listed in unfilled_. It gets the
 * background only when it is about to be shown, or when the painter claims a rectangle that partly
 * covers it. present sends a rectangle directly, as a miniature made by cairo, or stretched on the
 * server, depending on the size set by show_on.
 */
#include "back_buffer.h"

#include <cairo-xlib.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "cairo/image_memory.h"

namespace tavrin::platform::x11 {

namespace {
// X windows cannot be empty, and neither should their pictures.
PixelSize at_least_one(PixelSize s) { return {std::max(1, s.w), std::max(1, s.h)}; }
}  // namespace

BackBuffer::BackBuffer(Display* dpy, Window w, Visual* visual, PixelSize size, Rgb background)
    : dpy_(dpy), xid_(w), visual_(visual), background_(background) {
    XWindowAttributes attrs{};
    // If the attributes cannot be read, the depth stays 0.
    if (XGetWindowAttributes(dpy, w, &attrs)) depth_ = attrs.depth;
    make_picture(at_least_one(size));
    // At first the whole picture counts as unfilled, so nothing is written until a rectangle is
    // shown or claimed.
    unfilled_.push_back({0, 0, size_.w, size_.h});
}

BackBuffer::~BackBuffer() {
    drop_stretch();
    shm_.reset();
    if (small_) cairo_surface_destroy(small_);
    if (scaled_window_) cairo_surface_destroy(scaled_window_);
    if (window_) cairo_surface_destroy(window_);
    if (image_) cairo_surface_destroy(image_);
    if (gc_) XFreeGC(dpy_, gc_);
}

void BackBuffer::make_picture(PixelSize size) {
    size_ = size;
    shm_ = ShmImage::create(dpy_, visual_, depth_, size);
    // With shared memory, only a GC is needed to put the image. It is made once and kept across
    // resizes.
    if (shm_) {
        if (!gc_) gc_ = XCreateGC(dpy_, xid_, 0, nullptr);
        return;
    }
    image_ = cairo::create_image_surface(CAIRO_FORMAT_RGB24, size.w, size.h);
    // The Xlib surface on the window is reused and only told its new size.
    if (window_) cairo_xlib_surface_set_size(window_, size.w, size.h);
    else window_ = cairo_xlib_surface_create(dpy_, xid_, visual_, size.w, size.h);
}

void BackBuffer::resize(PixelSize size) {
    size = at_least_one(size);
    if (size == size_) return;
    const PixelSize old_size = size_;
    std::unique_ptr<ShmImage> old_shm = std::move(shm_);
    cairo_surface_t* old_image = std::exchange(image_, nullptr);
    cairo_surface_t* old = old_shm ? old_shm->surface() : old_image;
    fill_unfilled([](const PixelRect&) { return true; });
    make_picture(size);
    // Only the area both sizes share is copied. For example, going from 100x80 to 120x60 keeps
    // 100x60.
    const int keep_w = std::min(size.w, old_size.w), keep_h = std::min(size.h, old_size.h);
    cairo_t* cr = cairo_create(surface());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, old, 0, 0);
    cairo_rectangle(cr, 0, 0, keep_w, keep_h);
    cairo_fill(cr);
    cairo_destroy(cr);
    // The new area is a strip to the right at full height plus a strip below the kept width. For
    // 100x80 to 120x60 these are {100,0,20,60} and an empty {0,60,100,0}, which is dropped.
    for (PixelRect r : {PixelRect{keep_w, 0, size.w - keep_w, size.h}, PixelRect{0, keep_h, keep_w, size.h - keep_h}})
        if (!r.empty()) unfilled_.push_back(r);
    if (old_image) cairo_surface_destroy(old_image);
}

void BackBuffer::claim(const PixelRect& r) {
    // Parts wholly inside are the painter's; any that stick out are filled
    // now, under what it will draw.
    std::erase_if(unfilled_, [&](const PixelRect& u) { return unite(r, u) == r; });
    // A partly covered rectangle is filled whole, not just the part outside r. For example, with
    // r={0,0,50,50} and u={40,0,20,20}, u is removed from the list and all 20x20 of it is filled.
    fill_unfilled([&](const PixelRect& u) { return !intersect(r, u).empty(); });
}

template <typename Pred>
void BackBuffer::fill_unfilled(Pred pred) {
    std::erase_if(unfilled_, [&](const PixelRect& u) {
        if (!pred(u)) return false;
        fill_background(u);
        return true;
    });
}

void BackBuffer::fill_background(const PixelRect& r) {
    // New pictures start black, so a black background needs no writing.
    if (r.empty() || (background_ & 0xFFFFFFu) == 0) return;
    cairo_t* cr = cairo_create(surface());
    set_source(cr, background_);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_fill(cr);
    cairo_destroy(cr);
}

void BackBuffer::present(const PixelRect& r) {
    PixelRect clip = intersect(r, {0, 0, size_.w, size_.h});
    if (clip.empty()) return;
    // Any unfilled area the rectangle touches is filled first, so the window never shows a picture
    // that was never written.
    fill_unfilled([&](const PixelRect& u) { return !intersect(clip, u).empty(); });
    // The reduction test comes first: stretched is true only when the picture is not scaled.
    if (scaled()) return present_scaled(clip);
    if (stretched()) return present_stretched(clip);
    if (shm_) {
        shm_->put(xid_, gc_, clip);
        return;
    }
    copy_area(image_, window_, clip);
}

void BackBuffer::copy_area(cairo_surface_t* from, cairo_surface_t* to, const PixelRect& r) {
    // The source is flushed so cairo reads what was drawn on it. The target is flushed so the Xlib
    // surface sends its drawing to the server.
    cairo_surface_flush(from);
    cairo_t* cr = cairo_create(to);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, from, 0, 0);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(to);
}

void BackBuffer::prepare_scaled() {
    // The miniature surface is remade only when the window size changes.
    if (small_ && small_size_ == shown_) return;
    if (small_) cairo_surface_destroy(std::exchange(small_, nullptr));
    small_ = cairo::create_image_surface(CAIRO_FORMAT_RGB24, shown_.w, shown_.h);
    if (scaled_window_) cairo_xlib_surface_set_size(scaled_window_, shown_.w, shown_.h);
    else scaled_window_ = cairo_xlib_surface_create(dpy_, xid_, visual_, shown_.w, shown_.h);
    small_size_ = shown_;
}

void BackBuffer::present_scaled(const PixelRect& r) {
    // Every window pixel the rectangle touches, and one more around it for
    // the filter's reach, is made again from the whole picture: the
    // reduction is the same as of the whole, with no seams at the edges.
    // It is made here, where cairo filters every source pixel, not by the
    // server.
    prepare_scaled();
    const PixelRect window{0, 0, shown_.w, shown_.h};
    const double sx = static_cast<double>(shown_.w) / size_.w, sy = static_cast<double>(shown_.h) / size_.h;
    // For example, a 1920-pixel picture shown at 480 gives sx=0.25. A rectangle with x=100 and
    // w=40 maps to 25..35 in the window, which grows to 24..36.
    const int x0 = static_cast<int>(std::floor(r.x * sx)) - 1, y0 = static_cast<int>(std::floor(r.y * sy)) - 1;
    const int x1 = static_cast<int>(std::ceil(r.right() * sx)) + 1,
              y1 = static_cast<int>(std::ceil(r.bottom() * sy)) + 1;
    const PixelRect area = intersect({x0, y0, x1 - x0, y1 - y0}, window);
    if (area.empty()) return;
    cairo_surface_t* picture = surface();
    cairo_surface_flush(picture);
    cairo_t* cr = cairo_create(small_);
    cairo_rectangle(cr, area.x, area.y, area.w, area.h);
    cairo_clip(cr);
    // The scale is applied after the clip, so the clip stays in window pixels while the source is
    // read in picture pixels.
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    copy_area(small_, scaled_window_, area);
}

}  // namespace tavrin::platform::x11
