#pragma once
// Glyph outlines straight from the font file HarfBuzz shaped with, added to
// a cairo path. Drawing the outlines of the very bytes that were shaped
// keeps glyph numbers and shapes together whatever face the system would
// pick for the same name, and fills them as cairo fills them on Linux.
#include <cairo.h>
#include <hb.h>

namespace tavrin::platform::win32 {

// Adds the outline of `glyph` to the current path of `cr`, its origin at
// (x, y) in user space, `scale` pixels to a font unit.
void append_glyph_outline(cairo_t* cr, hb_font_t* font, hb_codepoint_t glyph, double x, double y, double scale);

}  // namespace tavrin::platform::win32
