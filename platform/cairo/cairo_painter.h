#pragma once
// The Painter handed to the program during a paint: cairo drawing into a
// window's back buffer, clipped to the dirty rectangle. Shared by the
// backends that draw with cairo; each brings its own text engine.
#include <cairo.h>

#include "cairo/image_cache.h"
#include "tavrin/platform/platform.h"

namespace tavrin::platform::cairo {

// Lays out and draws label text with the backend's own text engine.
class TextDrawer {
public:
    virtual ~TextDrawer() = default;
    // Draws the text top-aligned in the box, clipped to it.
    virtual void draw(cairo_t* cr, const TextBlock& text, const PixelRect& box) = 0;
};

// Sets the cairo source to a colour of the program.
void set_source(cairo_t* cr, Rgb color);

class CairoPainter final : public Painter {
public:
    // Drawing is limited to `dirty` for the painter's whole life.
    CairoPainter(cairo_surface_t* target, const PixelRect& dirty, ImageCache& images, TextDrawer& text);
    ~CairoPainter() override;
    CairoPainter(const CairoPainter&) = delete;
    CairoPainter& operator=(const CairoPainter&) = delete;

    void fill_rect(const PixelRect& r, Rgb color) override;
    void draw_image(const Image& image, const PixelRect& dest, bool smooth) override;
    void draw_text(const TextBlock& text, const PixelRect& box) override;
    void draw_argb(const std::uint32_t* pixels, int w, int h, int stride, int x, int y) override;
    void push_clip(const PixelRect& r) override;
    void pop_clip() override;

private:
    void draw_scaled(const Image& image, const PixelRect& dest, cairo_filter_t filter);
    cairo_t* cr_;
    ImageCache& images_;
    TextDrawer& text_;
    int clip_depth_ = 0;
};

}  // namespace tavrin::platform::cairo
