#pragma once
// Image surfaces whose pixels are in memory before the first draw. On a
// fresh screen-sized picture, drawing would otherwise take one page fault
// per 4 KiB touched: thousands for one full-screen picture, which on a
// virtual machine costs more than the drawing itself and sits on the way to
// the first frame.
#include <cairo.h>

namespace tavrin::platform::cairo {

// Like cairo_image_surface_create; large pictures get memory that is
// mapped ahead (in huge pages where the system offers them).
cairo_surface_t* create_image_surface(cairo_format_t format, int width, int height);

}  // namespace tavrin::platform::cairo
