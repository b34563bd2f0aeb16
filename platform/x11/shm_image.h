#pragma once
// A picture in memory shared with the X server (MIT-SHM): the program draws
// into it with cairo and the server copies rectangles of it onto a window
// straight from there, with no copy through the connection and no second
// buffer on either side.
#include "tavrin/platform/platform.h"  // before X11 headers: Xlib #defines None

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cairo.h>

#include <memory>

namespace tavrin::platform::x11 {

class ShmImage final {
public:
    // Null when the server cannot share memory with us (another machine, no
    // extension) or the window's visual is not 32-bit xRGB.
    static std::unique_ptr<ShmImage> create(Display* dpy, Visual* visual, int depth, PixelSize size);
    ~ShmImage();
    ShmImage(const ShmImage&) = delete;
    ShmImage& operator=(const ShmImage&) = delete;

    cairo_surface_t* surface() { return surface_; }
    PixelSize size() const { return size_; }
    // Copies the rectangle (window and picture coordinates are the same)
    // and returns once the server has read it, so that drawing may go on.
    void put(Drawable d, GC gc, const PixelRect& r);

private:
    ShmImage(Display* dpy, PixelSize size) : dpy_(dpy), size_(size) {}
    // The memory as a file the server maps, or as a System V segment.
    bool attach_file();
    bool attach_segment();

    Display* dpy_;
    PixelSize size_;
    XShmSegmentInfo info_{};
    size_t bytes_ = 0;
    bool mapped_ = false;  // memory of attach_file, else of a segment
    XImage* image_ = nullptr;
    bool attached_ = false;
    cairo_surface_t* surface_ = nullptr;
};

}  // namespace tavrin::platform::x11
