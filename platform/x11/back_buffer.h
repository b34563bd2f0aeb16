#pragma once
// A window's persistent picture: everything painted goes here first and is
// then copied to the window, so that exposing the window never needs the
// program to paint again.
#include "tavrin/platform/platform.h"  // before X11 headers: Xlib #defines None

#include <X11/Xlib.h>
#include <cairo.h>

#include <memory>
#include <utility>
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
    // The window's own size, when the picture is shown at another: reduced
    // into a window smaller than the picture (a settings dialog's preview
    // pane shows a miniature of a whole screen), stretched over a larger
    // one (a huge host, larger than the picture may be in memory).
    void show_on(PixelSize window_size);
    // The part of the picture that a rectangle of the window shows.
    PixelRect picture_area(const PixelRect& window_area) const;

private:
    // The picture in memory shared with the server where it can be, else a
    // plain image that cairo sends over the connection.
    void make_picture(PixelSize size);
    void fill_background(const PixelRect& r);
    // Copies a rectangle of one surface to the same place on another.
    static void copy_area(cairo_surface_t* from, cairo_surface_t* to, const PixelRect& r);
    void present_scaled(const PixelRect& r);
    void prepare_scaled();
    // The window smaller than the picture (a miniature of a larger screen,
    // reduced here) or larger (a huge host, stretched by the server).
    bool scaled() const { return shown_.w > 0 && (shown_.w < size_.w || shown_.h < size_.h); }
    bool stretched() const { return shown_.w > 0 && shown_ != size_ && !scaled(); }
    void present_stretched(const PixelRect& clip);
    void prepare_stretch();
    void drop_stretch();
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
    cairo_surface_t* small_ = nullptr;  // a miniature: the picture at the window's size
    cairo_surface_t* scaled_window_ = nullptr;
    PixelSize small_size_;
    Rgb background_;
    std::vector<PixelRect> unfilled_;  // new area not yet given the background
    // Stretching: the window's size, and the picture's copy on the server
    // that the stretch reads, made for the sizes in stretch_sizes_.
    PixelSize shown_;
    std::pair<PixelSize, PixelSize> stretch_sizes_;
    Pixmap pixmap_ = 0;
    unsigned long source_ = 0, target_ = 0;  // XRender pictures
    cairo_surface_t* pixmap_surface_ = nullptr;
};

using cairo::set_source;

}  // namespace tavrin::platform::x11
