#pragma once
// Smooth stretching of a picture into an image surface. A picture stretched
// over a whole screen is millions of filtered pixels, the largest single
// piece of work on the way to the first frame; split into two bands of rows
// it is drawn on two cores at once. A band's filter positions are rounded
// from its own middle, so it may differ from one drawing by a level or two
// where neighbouring pixels differ most: no seam shows.
#include <cairo.h>

#include "tavrin/platform/platform.h"

namespace tavrin::platform::cairo {

// Draws `picture` (an image surface) stretched with a smooth filter so that
// it fills `dest`, over what `target` holds inside `area` and `dest`
// (target pixels; either may reach beyond the target). Returns
// false, drawing nothing, when `target` is not an image surface.
bool stretch_smooth(cairo_surface_t* target, const PixelRect& area, cairo_surface_t* picture, const PixelRect& dest);

// Paints `picture`, w x h pixels, stretched with `filter` to fill `dest`,
// its edge pixels repeated outward instead of fading into transparency,
// within the clip of `cr`.
void paint_stretched(cairo_t* cr, cairo_surface_t* picture, int w, int h, const PixelRect& dest, cairo_filter_t filter);

}  // namespace tavrin::platform::cairo
