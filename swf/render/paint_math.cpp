#include "render/paint_math.h"

#include <algorithm>
#include <cmath>

namespace tavrin::swf {
namespace {

double to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double to_srgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

ColorStop stop_of(double offset, Rgba c) { return {offset, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

}  // namespace

std::vector<ColorStop> gradient_stops(const FillStyle& f, const ColorTransform& cx) {
    std::vector<ColorStop> out;
    for (std::size_t i = 0; i < f.stops.size(); ++i) {
        ColorStop s = stop_of(f.stops[i].ratio / 255.0, cx.apply(f.stops[i].color));
        if (f.linear_rgb && i > 0) {
            // Eight steps a span keep the sRGB curve between them within a
            // level or two of the linear-light one.
            constexpr int kSteps = 8;
            const ColorStop p = out.back();
            for (int k = 1; k < kSteps; ++k) {
                double t = double(k) / kSteps;
                auto mix = [t](double a, double b) { return to_srgb(to_linear(a) + (to_linear(b) - to_linear(a)) * t); };
                out.push_back({p.offset + (s.offset - p.offset) * t, mix(p.r, s.r), mix(p.g, s.g), mix(p.b, s.b),
                               p.a + (s.a - p.a) * t});
            }
        }
        out.push_back(s);
    }
    return out;
}

bool is_identity(const ColorTransform& cx) { return cx == ColorTransform{}; }

std::vector<std::uint32_t> transformed_pixels(const Bitmap& bm, const ColorTransform& cx) {
    std::vector<std::uint32_t> out(bm.pixels.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint32_t p = bm.pixels[i];
        unsigned a = p >> 24;
        auto un = [a](unsigned c) { return static_cast<std::uint8_t>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0); };
        Rgba c = cx.apply({un((p >> 16) & 255), un((p >> 8) & 255), un(p & 255), static_cast<std::uint8_t>(a)});
        auto mul = [&c](unsigned v) { return (v * c.a + 127) / 255; };
        out[i] = std::uint32_t{c.a} << 24 | mul(c.r) << 16 | mul(c.g) << 8 | mul(c.b);
    }
    return out;
}

}  // namespace tavrin::swf
