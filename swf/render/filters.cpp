#include "render/filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrin::swf {
namespace {

constexpr int kMaxPasses = 15;
constexpr int kMaxRadius = 255;

// Divides running sums by the box's span (rounded) by a multiply: the
// reciprocal rounded up errs by less than one part in 2^32 of the sum,
// which never reaches the next whole number for spans up to 511.
struct Divider final {
    explicit Divider(int span)
        : inv(((std::uint64_t{1} << 32) + static_cast<std::uint64_t>(span) - 1) / static_cast<std::uint64_t>(span)),
          half(static_cast<std::uint32_t>(span / 2)) {}
    std::uint8_t operator()(std::uint32_t sum) const {
        return static_cast<std::uint8_t>(std::min<std::uint64_t>(255, ((sum + half) * inv) >> 32));
    }
    std::uint64_t inv;
    std::uint32_t half;
};

void blur_rows(std::uint8_t* data, int width, int height, int stride, int ch, int radius) {
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width) * ch);
    const Divider div(2 * radius + 1);
    std::uint32_t sum[4];
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        std::memcpy(line.data(), row, line.size());
        for (int c = 0; c < ch; ++c) {
            sum[c] = 0;
            for (int i = 0; i <= std::min(radius, width - 1); ++i) sum[c] += line[i * ch + c];
        }
        for (int x = 0; x < width; ++x) {
            const int in = x + radius + 1, out = x - radius;
            for (int c = 0; c < ch; ++c) {
                row[x * ch + c] = div(sum[c]);
                if (in < width) sum[c] += line[in * ch + c];
                if (out >= 0) sum[c] -= line[out * ch + c];
            }
        }
    }
}

// Columns are summed a row at a time, which keeps the reads in order.
void blur_columns(std::uint8_t* data, int width, int height, int stride, int ch, int radius) {
    const std::size_t n = static_cast<std::size_t>(width) * ch;
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(height) * n);
    for (int y = 0; y < height; ++y) std::memcpy(&copy[y * n], data + static_cast<std::ptrdiff_t>(y) * stride, n);
    std::vector<std::uint32_t> sum(n, 0);
    for (int y = 0; y <= std::min(radius, height - 1); ++y)
        for (std::size_t i = 0; i < n; ++i) sum[i] += copy[y * n + i];
    const Divider div(2 * radius + 1);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        const int in = y + radius + 1, out = y - radius;
        const std::uint8_t* add = in < height ? &copy[in * n] : nullptr;
        const std::uint8_t* sub = out >= 0 ? &copy[out * n] : nullptr;
        for (std::size_t i = 0; i < n; ++i) {
            row[i] = div(sum[i]);
            sum[i] += (add ? add[i] : 0u) - (sub ? sub[i] : 0u);
        }
    }
}

int radius_of(double blur, double scale) {
    // The format's blur is the width of the box; its radius is half that.
    const double r = std::isfinite(blur) && std::isfinite(scale) ? blur * scale / 2 : 0;
    return static_cast<int>(std::clamp(std::lround(std::clamp(r, 0.0, 1e6)), 0L, static_cast<long>(kMaxRadius)));
}

double clamped(double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

struct Offset final {
    int dx = 0, dy = 0;
};

Offset offset_of(const Filter& f, double scale) {
    const double d = clamped(f.distance, -2000, 2000) * clamped(scale, 0, 1000);
    const double a = std::isfinite(f.angle) ? f.angle : 0;
    return {static_cast<int>(std::lround(std::cos(a) * d)), static_cast<int>(std::lround(std::sin(a) * d))};
}

std::vector<std::uint8_t> alpha_plane(const std::uint32_t* argb, int width, int height, int stride_px, bool invert) {
    std::vector<std::uint8_t> a(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto v = static_cast<std::uint8_t>(argb[static_cast<std::size_t>(y) * stride_px + x] >> 24);
            a[static_cast<std::size_t>(y) * width + x] = invert ? 255 - v : v;
        }
    return a;
}

unsigned mul255(unsigned a, unsigned b) { return (a * b + 127) / 255; }

std::uint32_t pack(unsigned a, unsigned r, unsigned g, unsigned b) {
    return std::min(a, 255u) << 24 | std::min(r, 255u) << 16 | std::min(g, 255u) << 8 | std::min(b, 255u);
}

// `c` at coverage `s` (0..255), premultiplied.
std::uint32_t tinted(Rgba c, unsigned s) {
    s = mul255(s, c.a);
    return pack(s, mul255(c.r, s), mul255(c.g, s), mul255(c.b, s));
}

// `top` over `bottom`, both premultiplied.
std::uint32_t over(std::uint32_t top, std::uint32_t bottom) {
    const unsigned keep = 255 - (top >> 24);
    auto ch = [&](int sh) { return ((top >> sh) & 255) + mul255((bottom >> sh) & 255, keep); };
    return pack(ch(24), ch(16), ch(8), ch(0));
}

// Lays a filter's own picture (`fx`, premultiplied, already cut to where
// it shows) with its object: inner effects over the object's inside, outer
// ones under it; knockout and hide-object keep only the effect.
std::uint32_t composite(std::uint32_t obj, std::uint32_t fx, bool inner, bool knockout, bool hide) {
    if (knockout || hide) return fx;
    return inner ? over(fx, obj) : over(obj, fx);
}

void shadow(std::uint32_t* argb, int width, int height, int stride_px, const Filter& f, double scale) {
    const bool inner = f.inner;
    std::vector<std::uint8_t> a = alpha_plane(argb, width, height, stride_px, inner);
    const int r_x = radius_of(f.blur_x, scale), r_y = radius_of(f.blur_y, scale);
    box_blur(a.data(), width, height, width, 1, r_x, r_y, blur_passes(f));
    const Offset o = offset_of(f, scale);
    const double strength = clamped(f.strength, 0, 255);
    const unsigned outside = inner ? 255 : 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int sx = x - o.dx, sy = y - o.dy;
            unsigned s = sx >= 0 && sy >= 0 && sx < width && sy < height ? a[static_cast<std::size_t>(sy) * width + sx]
                                                                         : outside;
            s = static_cast<unsigned>(std::min(255.0, s * strength));
            std::uint32_t& p = argb[static_cast<std::size_t>(y) * stride_px + x];
            const unsigned own = p >> 24;
            // An inner shadow shows inside the object, an outer one outside.
            std::uint32_t fx = tinted(f.color, mul255(s, inner ? own : f.knockout ? 255 - own : 255));
            p = composite(p, fx, inner, f.knockout, f.hide_object);
        }
    }
}

// A bevel: the blurred alpha looked up towards the light and away from
// it; where the first is higher the edge faces the light (highlight),
// where it is lower it faces away (shadow).
void bevel(std::uint32_t* argb, int width, int height, int stride_px, const Filter& f, double scale) {
    std::vector<std::uint8_t> a = alpha_plane(argb, width, height, stride_px, false);
    box_blur(a.data(), width, height, width, 1, radius_of(f.blur_x, scale), radius_of(f.blur_y, scale),
             blur_passes(f));
    const Offset o = offset_of(f, scale);
    const double strength = clamped(f.strength, 0, 255);
    auto at = [&](int x, int y) -> int {
        return x >= 0 && y >= 0 && x < width && y < height ? a[static_cast<std::size_t>(y) * width + x] : 0;
    };
    const bool full = f.on_top, inner = f.inner && !full;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double d = (at(x + o.dx, y + o.dy) - at(x - o.dx, y - o.dy)) * strength;
            std::uint32_t& p = argb[static_cast<std::size_t>(y) * stride_px + x];
            const unsigned own = p >> 24;
            const unsigned cover = full ? 255 : inner ? own : 255 - own;
            const auto level = static_cast<unsigned>(std::min(255.0, std::fabs(d)));
            std::uint32_t fx = d > 0 ? tinted(f.highlight, mul255(level, cover)) : tinted(f.color, mul255(level, cover));
            p = composite(p, fx, inner || full, f.knockout, f.hide_object);
        }
    }
}

void color_matrix(std::uint32_t* argb, int width, int height, int stride_px, const Filter& f) {
    float m[20];
    for (int i = 0; i < 20; ++i) m[i] = std::isfinite(f.matrix[i]) ? std::clamp(f.matrix[i], -1e6f, 1e6f) : 0.0f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t& p = argb[static_cast<std::size_t>(y) * stride_px + x];
            const float a = float(p >> 24);
            float in[4] = {0, 0, 0, a};
            if (a > 0)
                for (int c = 0; c < 3; ++c) in[c] = std::min(255.0f, float((p >> (16 - 8 * c)) & 255) * 255.0f / a);
            float out[4];
            for (int r = 0; r < 4; ++r) {
                const float* row = m + 5 * r;
                out[r] = std::clamp(row[0] * in[0] + row[1] * in[1] + row[2] * in[2] + row[3] * in[3] + row[4], 0.0f,
                                    255.0f);
            }
            auto pm = [&](float c) { return static_cast<unsigned>(std::lround(c * out[3] / 255.0f)); };
            p = pack(static_cast<unsigned>(std::lround(out[3])), pm(out[0]), pm(out[1]), pm(out[2]));
        }
    }
}

}  // namespace

void box_blur(std::uint8_t* data, int width, int height, int stride, int channels, int radius_x, int radius_y,
              int passes) {
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4) return;
    radius_x = std::clamp(radius_x, 0, kMaxRadius);
    radius_y = std::clamp(radius_y, 0, kMaxRadius);
    for (int pass = 0; pass < std::clamp(passes, 0, kMaxPasses); ++pass) {
        if (radius_x > 0) blur_rows(data, width, height, stride, channels, radius_x);
        if (radius_y > 0) blur_columns(data, width, height, stride, channels, radius_y);
    }
}

int blur_passes(const Filter& f) { return std::clamp(f.passes, 0, kMaxPasses); }

void apply_filter(std::uint32_t* argb, int width, int height, int stride_px, const Filter& f, double scale) {
    if (width <= 0 || height <= 0) return;
    switch (f.kind) {
        case Filter::Kind::drop_shadow: case Filter::Kind::glow: shadow(argb, width, height, stride_px, f, scale); break;
        case Filter::Kind::bevel: bevel(argb, width, height, stride_px, f, scale); break;
        case Filter::Kind::color_matrix: color_matrix(argb, width, height, stride_px, f); break;
        case Filter::Kind::blur:
            box_blur(reinterpret_cast<std::uint8_t*>(argb), width, height, stride_px * 4, 4,
                     radius_of(f.blur_x, scale), radius_of(f.blur_y, scale), blur_passes(f));
            break;
    }
}

}  // namespace tavrin::swf
