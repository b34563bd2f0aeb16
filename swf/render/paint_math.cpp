#include "render/paint_math.h"

#include <algorithm>
#include <cmath>

namespace tavrin::swf {
namespace {

double to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double to_srgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

ColorStop stop_of(double offset, Rgba c) { return {offset, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

// A channel in linear light as the gradient ramp keeps it: eight bits,
// cut down. Dark sRGB values lose much of their precision on the way (a
// 20 comes back as 13), and a linear-light ramp shows it even at its stops.
double to_linear8(double c) { return std::floor(to_linear(c) * 255.0 + 1e-9) / 255.0; }

// The stop `t` of the way from `a` to `b`, its colour mixed in linear light
// or between the sRGB values.
ColorStop mix(const ColorStop& a, const ColorStop& b, double t, bool linear_light) {
    auto channel = [t, linear_light](double x, double y) {
        return linear_light ? to_srgb(to_linear8(x) + (to_linear8(y) - to_linear8(x)) * t) : x + (y - x) * t;
    };
    return {a.offset + (b.offset - a.offset) * t, channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b),
            a.a + (b.a - a.a) * t};
}

// A see-through stop of a linear-light gradient: its colour is multiplied
// by its alpha as sRGB, taken to linear light and divided by the alpha
// there. The fainter the stop, the darker its bright channels come out:
// blue 255 at alpha 0x8C is drawn as 182.
void premultiply_in_linear_light(ColorStop& s) {
    if (s.a <= 0 || s.a >= 1) return;
    for (double* c : {&s.r, &s.g, &s.b}) *c = std::min(1.0, to_srgb(to_linear(*c * s.a) / s.a));
}

}  // namespace

std::vector<ColorStop> gradient_stops(const FillStyle& f, const ColorTransform& cx) {
    std::vector<ColorStop> out;
    if (f.stops.empty()) return out;
    auto stop = [&](std::size_t i) { return stop_of(f.stops[i].ratio / 255.0, cx.apply(f.stops[i].color)); };
    auto add = [&](const ColorStop& s) {
        if (f.linear_rgb && !out.empty()) {
            // A stop every 1/255 of the gradient, as its ramp has entries:
            // between them the sRGB curve is near enough straight, even at
            // the dark end where it is steepest.
            const ColorStop p = out.back();
            const int steps = std::max(1, static_cast<int>(std::ceil((s.offset - p.offset) * 255.0 - 1e-9)));
            for (int k = 1; k < steps; ++k) out.push_back(mix(p, s, double(k) / steps, true));
        }
        out.push_back(f.linear_rgb ? mix(s, s, 0, true) : s);
    };
    // Stops need not come in order. A point of the gradient takes its colour
    // from the first stop at or past it and the stop listed before that one,
    // as other players do; so a stop placed before those ahead of it only
    // shapes the span after it, from where the gradient has reached.
    ColorStop prev = stop(0);
    add(prev);
    double reached = prev.offset;
    bool last_added = true;
    for (std::size_t i = 1; i < f.stops.size(); ++i) {
        const ColorStop s = stop(i);
        last_added = s.offset > reached;
        if (last_added) {
            if (prev.offset < reached)
                add(mix(prev, s, (reached - prev.offset) / (s.offset - prev.offset), f.linear_rgb));
            add(s);
            reached = s.offset;
        }
        prev = s;
    }
    // Past the last stop reached, the colour is that of the last one listed.
    if (!last_added) add({reached, prev.r, prev.g, prev.b, prev.a});
    if (f.linear_rgb)
        for (ColorStop& s : out) premultiply_in_linear_light(s);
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
