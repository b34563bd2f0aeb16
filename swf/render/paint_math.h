#pragma once
// Colour work for the renderer that the drawing library does not do:
// gradients interpolated in linear light, colour transforms on bitmaps,
// and the blur of drop shadows and glows. Plain pixel arithmetic.
#include <cstdint>
#include <vector>

#include "parser/types.h"

namespace tavrin::swf {

struct ColorStop final {
    double offset = 0;                 // 0..1
    double r = 0, g = 0, b = 0, a = 0; // 0..1, not premultiplied
};

// The gradient's stops after its colour transform, as stops for an sRGB
// interpolator. A linear-light gradient gets stops in between, so that
// interpolating those in sRGB follows the linear-light curve closely.
std::vector<ColorStop> gradient_stops(const FillStyle& f, const ColorTransform& cx);

bool is_identity(const ColorTransform& cx);

// The bitmap's premultiplied pixels with a colour transform applied.
std::vector<std::uint32_t> transformed_pixels(const Bitmap& bm, const ColorTransform& cx);

// Box blur of an 8-bit alpha plane (`stride` bytes a row), `passes` times,
// radius in pixels along each axis; three passes are close to a Gaussian.
void blur_alpha(std::uint8_t* alpha, int width, int height, int stride, int radius_x, int radius_y, int passes);

// A drop shadow or glow (a shadow at distance 0) drawn under premultiplied
// ARGB32 pixels (`stride_px` a row): their alpha blurred, times the
// strength, offset and coloured. `scale` is output pixels per stage pixel.
// Inner shadows are not drawn; knockout leaves only the shadow.
void apply_shadow(std::uint32_t* argb, int width, int height, int stride_px, const Filter& f, double scale);

}  // namespace tavrin::swf
