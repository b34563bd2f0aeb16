#pragma once
// A window's persistent picture: everything painted goes here first and is
// then copied to the window, so that exposing the window never needs the
// program to paint again.
#include "tavrin/platform/platform.h"  // before X11 headers: Xlib #defines None

#include <X11/Xlib.h>
#include <cairo.h>

#include <memory>
#include <vector>

#include "cairo/cairo_painter.h"
#include "shm_image.h"


namespace tavrin::platform::x11 {

class BackBuffer final {
public:
    BackBuffer(Display* dpy, Window w, Visual* visual, PixelSize size, Rgb background);
    ~BackBuffer();
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // Keeps what was drawn; area that is new shows the background. It is
    // filled only when shown before the program paints it (see claim): a
    // full-screen fill costs about as much as the paint that follows.
    void resize(PixelSize size);
    // The program is about to paint all of the rectangle.
    void claim(const PixelRect& r);
    void set_background(Rgb background) { background_ = background; }
    PixelSize size() const { return size_; }
    cairo_surface_t* surface() { return shm_ ? shm_->surface() : image_; }
    // Copies a rectangle of the picture onto the window.
    void present(const PixelRect& r);
    // The window's own size, when the picture is shown scaled down into it
    // (a miniature of a larger screen); empty: the picture's size, unscaled.
    void show_scaled(PixelSize window);
    bool scaled() const { return !scaled_to_.empty(); }

private:
    // The picture in memory shared with the server where it can be, else a
    // plain image that cairo sends over the connection.
    void make_picture(PixelSize size);
    void fill_background(const PixelRect& r);
    void present_scaled(const PixelRect& r);
    template <typename Pred>
    void fill_unfilled(Pred pred);

    Display* dpy_;
    Window xid_;
    Visual* visual_;
    int depth_ = 0;
    GC gc_ = nullptr;
    std::unique_ptr<ShmImage> shm_;
    cairo_surface_t* image_ = nullptr;
    cairo_surface_t* window_ = nullptr;
    PixelSize size_;
    PixelRect scaled_to_;                      // the window, when scaled
    cairo_surface_t* small_ = nullptr;         // the picture at the window's size
    cairo_surface_t* scaled_window_ = nullptr;
    Rgb background_;
    std::vector<PixelRect> unfilled_;  // new area not yet given the background
};

using cairo::set_source;

}  // namespace tavrin::platform::x11
