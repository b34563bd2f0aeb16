#include "render/paint_math.h"

#include <algorithm>
#include <cmath>

namespace tavrin::swf {
namespace {

double to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double to_srgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

ColorStop stop_of(double offset, Rgba c) { return {offset, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

// The stop `t` of the way from `a` to `b`, its colour mixed in linear light
// or between the sRGB values.
ColorStop mix(const ColorStop& a, const ColorStop& b, double t, bool linear_light) {
    auto channel = [t, linear_light](double x, double y) {
        return linear_light ? to_srgb(to_linear(x) + (to_linear(y) - to_linear(x)) * t) : x + (y - x) * t;
    };
    return {a.offset + (b.offset - a.offset) * t, channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b),
            a.a + (b.a - a.a) * t};
}

// One pass of a running-sum box blur along a line of `n` values `step` apart.
void box_line(std::uint8_t* p, int n, int step, int radius, std::vector<std::uint8_t>& tmp) {
    tmp.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) tmp[i] = p[static_cast<std::ptrdiff_t>(i) * step];
    const int span = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < n) ? tmp[i] : 0;
    for (int i = 0; i < n; ++i) {
        p[static_cast<std::ptrdiff_t>(i) * step] = static_cast<std::uint8_t>((sum + span / 2) / span);
        int out = i - radius, in = i + radius + 1;
        sum += (in < n ? tmp[in] : 0) - (out >= 0 ? tmp[out] : 0);
    }
}

}  // namespace

std::vector<ColorStop> gradient_stops(const FillStyle& f, const ColorTransform& cx) {
    std::vector<ColorStop> out;
    if (f.stops.empty()) return out;
    auto stop = [&](std::size_t i) { return stop_of(f.stops[i].ratio / 255.0, cx.apply(f.stops[i].color)); };
    auto add = [&](const ColorStop& s) {
        if (f.linear_rgb && !out.empty()) {
            // Eight steps a span keep the sRGB curve between them within a
            // level or two of the linear-light one.
            constexpr int kSteps = 8;
            const ColorStop p = out.back();
            for (int k = 1; k < kSteps; ++k) out.push_back(mix(p, s, double(k) / kSteps, true));
        }
        out.push_back(s);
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
            if (prev.offset < reached) add(mix(prev, s, (reached - prev.offset) / (s.offset - prev.offset), f.linear_rgb));
            add(s);
            reached = s.offset;
        }
        prev = s;
    }
    // Past the last stop reached, the colour is that of the last one listed.
    if (!last_added) add({reached, prev.r, prev.g, prev.b, prev.a});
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

void blur_alpha(std::uint8_t* alpha, int width, int height, int stride, int radius_x, int radius_y, int passes) {
    std::vector<std::uint8_t> tmp;
    for (int pass = 0; pass < passes; ++pass) {
        if (radius_x > 0)
            for (int y = 0; y < height; ++y) box_line(alpha + static_cast<std::ptrdiff_t>(y) * stride, width, 1, radius_x, tmp);
        if (radius_y > 0)
            for (int x = 0; x < width; ++x) box_line(alpha + x, height, stride, radius_y, tmp);
    }
}

void apply_shadow(std::uint32_t* argb, int width, int height, int stride_px, const Filter& f, double scale) {
    if (f.inner || width <= 0 || height <= 0) return;
    const auto w = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> alpha(w * height);
    const double strength = std::clamp(f.strength, 0.0, 255.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha[y * w + x] = static_cast<std::uint8_t>(argb[static_cast<std::size_t>(y) * stride_px + x] >> 24);
    // The format's blur is the width of the box; its radius is half that.
    auto radius = [scale](double blur) { return static_cast<int>(std::clamp(std::lround(blur * scale / 2), 0L, 255L)); };
    blur_alpha(alpha.data(), width, height, width, radius(f.blur_x), radius(f.blur_y), std::clamp(f.passes, 1, 3));
    const int dx = static_cast<int>(std::lround(std::cos(f.angle) * f.distance * scale));
    const int dy = static_cast<int>(std::lround(std::sin(f.angle) * f.distance * scale));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sx = x - dx, sy = y - dy;
            unsigned s = sx >= 0 && sy >= 0 && sx < width && sy < height ? alpha[sy * w + sx] : 0;
            // The strength spreads the blurred shadow before its colour's alpha.
            s = static_cast<unsigned>(std::min(255.0, s * strength));
            s = (s * f.color.a + 127) / 255;
            std::uint32_t& p = argb[static_cast<std::size_t>(y) * stride_px + x];
            // The content over the shadow: the shadow shows by (1 - content alpha).
            unsigned content = p >> 24;
            unsigned keep = (s * (255 - content) + 127) / 255;
            std::uint32_t own = f.knockout ? 0 : p;
            auto ch = [&](unsigned c, int shift) { return std::min(255u, ((own >> shift) & 255) + (c * keep + 127) / 255); };
            p = ch(255, 24) << 24 | ch(f.color.r, 16) << 16 | ch(f.color.g, 8) << 8 | ch(f.color.b, 0);
        }
    }
}

}  // namespace tavrin::swf
