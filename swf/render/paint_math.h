#pragma once
// Colour work for the renderer that the drawing library does not do:
// gradients interpolated in linear light and colour transforms on
// bitmaps. Plain pixel arithmetic.
#include <cstdint>
#include <vector>

#include "parser/types.h"

namespace tavrin::swf {

struct ColorStop final {
    double offset = 0;                  // 0..1
    double r = 0, g = 0, b = 0, a = 0;  // 0..1, not premultiplied
};

// The gradient's stops after its colour transform, as stops for an sRGB
// interpolator. A linear-light gradient gets stops in between, so that
// interpolating those in sRGB follows the linear-light curve closely.
std::vector<ColorStop> gradient_stops(const FillStyle& f, const ColorTransform& cx);

bool is_identity(const ColorTransform& cx);

// The bitmap's premultiplied pixels with a colour transform applied.
std::vector<std::uint32_t> transformed_pixels(const Bitmap& bm, const ColorTransform& cx);

}  // namespace tavrin::swf
