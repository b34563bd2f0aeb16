// A picture shown at another size than its own: stretched over a larger
// window on the server (a host may make our window far larger than the
// picture may be in memory); the reduction into a smaller one is in
// back_buffer.cpp.
#include "back_buffer.h"

#include <X11/extensions/Xrender.h>
#include <cairo-xlib.h>

#include <algorithm>
#include <cmath>

namespace tavrin::platform::x11 {

namespace {
// `v` of `from` units in `to` units, rounded down or up.
int scaled_down(int v, int from, int to) { return static_cast<int>(static_cast<std::int64_t>(v) * to / from); }
int scaled_up(int v, int from, int to) {
    return static_cast<int>((static_cast<std::int64_t>(v) * to + from - 1) / from);
}
}  // namespace

void BackBuffer::show_on(PixelSize window_size) { shown_ = {std::max(1, window_size.w), std::max(1, window_size.h)}; }

PixelRect BackBuffer::picture_area(const PixelRect& r) const {
    // A miniature is put back whole: it is small.
    if (scaled()) return {0, 0, size_.w, size_.h};
    if (!stretched()) return r;
    // One pixel more round it: the filter reads its neighbours.
    const int x0 = scaled_down(r.x, shown_.w, size_.w) - 1, y0 = scaled_down(r.y, shown_.h, size_.h) - 1;
    const int x1 = scaled_up(r.right(), shown_.w, size_.w) + 1, y1 = scaled_up(r.bottom(), shown_.h, size_.h) + 1;
    return intersect({x0, y0, x1 - x0, y1 - y0}, {0, 0, size_.w, size_.h});
}

void BackBuffer::drop_stretch() {
    if (pixmap_surface_) cairo_surface_destroy(pixmap_surface_);
    if (source_) XRenderFreePicture(dpy_, source_);
    if (target_) XRenderFreePicture(dpy_, target_);
    if (pixmap_) XFreePixmap(dpy_, pixmap_);
    pixmap_surface_ = nullptr;
    source_ = target_ = 0;
    pixmap_ = 0;
    stretch_sizes_ = {};
}

void BackBuffer::prepare_stretch() {
    if (pixmap_ && stretch_sizes_ == std::pair{size_, shown_}) return;
    drop_stretch();
    XRenderPictFormat* format = XRenderFindVisualFormat(dpy_, visual_);
    if (!format) return;
    pixmap_ = XCreatePixmap(dpy_, xid_, static_cast<unsigned>(size_.w), static_cast<unsigned>(size_.h),
                            static_cast<unsigned>(depth_));
    source_ = XRenderCreatePicture(dpy_, pixmap_, format, 0, nullptr);
    target_ = XRenderCreatePicture(dpy_, xid_, format, 0, nullptr);
    // The transform maps the window's pixels to the picture's.
    XTransform t{};
    t.matrix[0][0] = XDoubleToFixed(static_cast<double>(size_.w) / shown_.w);
    t.matrix[1][1] = XDoubleToFixed(static_cast<double>(size_.h) / shown_.h);
    t.matrix[2][2] = XDoubleToFixed(1.0);
    XRenderSetPictureTransform(dpy_, source_, &t);
    XRenderSetPictureFilter(dpy_, source_, const_cast<char*>(FilterBilinear), nullptr, 0);
    if (!shm_) pixmap_surface_ = cairo_xlib_surface_create(dpy_, pixmap_, visual_, size_.w, size_.h);
    stretch_sizes_ = {size_, shown_};
}

void BackBuffer::present_stretched(const PixelRect& clip) {
    prepare_stretch();
    if (!source_) return;
    if (shm_) {
        shm_->put(pixmap_, gc_, clip);
    } else {
        copy_area(image_, pixmap_surface_, clip);
    }
    const int x0 = scaled_down(clip.x, size_.w, shown_.w), y0 = scaled_down(clip.y, size_.h, shown_.h);
    const int x1 = scaled_up(clip.right(), size_.w, shown_.w), y1 = scaled_up(clip.bottom(), size_.h, shown_.h);
    XRenderComposite(dpy_, PictOpSrc, source_, 0, target_, x0, y0, 0, 0, x0, y0, static_cast<unsigned>(x1 - x0),
                     static_cast<unsigned>(y1 - y0));
}

}  // namespace tavrin::platform::x11
