#pragma once
// The part of a paint that the cairo backends share: the rectangle the
// program repaints is cut to the window's back buffer, and the program
// draws into that part through a CairoPainter. Each backend readies its
// buffer and shows the result on its window in its own way.
#include <cairo.h>

#include <functional>

#include "cairo/cairo_painter.h"
#include "cairo/image_cache.h"
#include "tavrin/platform/platform.h"

namespace tavrin::platform::cairo {

// Readies a buffer for the program to draw over all of `area`.
using PaintPrepare = std::function<void(const PixelRect& area)>;

// Draws the part of `dirty` that lies in a back buffer of `size` with
// `draw`, after `prepare` (when given) has readied that part, and returns
// it: the area the backend is to show. Empty when none of `dirty` lies in
// the buffer; then neither is called.
PixelRect paint_frame(cairo_surface_t* buffer, PixelSize size, const PixelRect& dirty, ImageCache& images,
                      TextDrawer& text, const std::function<void(Painter&)>& draw, const PaintPrepare& prepare = {});

}  // namespace tavrin::platform::cairo
