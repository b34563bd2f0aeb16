#include "render/filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace tavrin::swf {
namespace {

constexpr int kMaxPasses = 15;
constexpr int kMaxRadius = 255;

// A box `width` pixels wide: the pixels within `full` of the centre count
// whole, the two next to them by `edge` (0..1), so that widths between odd
// numbers blur by as much as they say (a width of 2 is 1/4, 1/2, 1/4).
struct Box final {
    int full = 0;
    double edge = 0;
    bool none() const { return full == 0 && edge <= 0; }
};

// Running sums are divided by the box's width by fixed-point multiplies,
// so the loops stay free of division: with 16-bit sums (boxes short
// enough that 255 a byte cannot overflow them) the multiply is the high
// half of a 16 x 16 bit product, which vector units do for many columns
// at once. The whole pixels' share is rounded, the edge pixels' share
// truncated: at most a level low.
// Columns are summed a row at a time: the reads stay in order and each
// row's work is one loop the compiler can run on many bytes at once.
struct BlurBuffers final {
    std::vector<std::uint8_t> copy;
    std::vector<std::uint8_t> zeros;
    std::vector<std::uint16_t> sum16;
    std::vector<std::uint32_t> sum32;
    std::vector<std::uint8_t> transposed;
};

// Planes reused from one filter to the next on a thread, so that a render
// with filters does not ask the system for fresh memory (and take its page
// faults) every time. What is kept is bounded: past kKeptBytes it is let go.
struct Scratch final {
    BlurBuffers blur;
    std::vector<std::uint8_t> alpha, padded;
    std::vector<std::int16_t> diff;
};
constexpr std::size_t kKeptBytes = std::size_t{64} << 20;

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

template <class V>
std::size_t bytes_of(const V& v) {
    return v.capacity() * sizeof(typename V::value_type);
}

void let_go_if_large(Scratch& s) {
    const std::size_t kept = bytes_of(s.blur.copy) + bytes_of(s.blur.zeros) + bytes_of(s.blur.sum16) +
                             bytes_of(s.blur.sum32) + bytes_of(s.blur.transposed) + bytes_of(s.alpha) +
                             bytes_of(s.padded) + bytes_of(s.diff);
    if (kept > kKeptBytes) s = Scratch{};
}

// The pointers never overlap: saying so lets the compiler run the loops
// on many columns at once (bytes could otherwise alias the sums).
// Where the processor has wider vector units the loops use them too.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define TAVRIN_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TAVRIN_WIDE_VECTORS
#endif

template <class Sum>
TAVRIN_WIDE_VECTORS void sum_columns(std::uint8_t* data, int height, std::size_t stride, std::size_t n, const Box& box,
                                     const std::uint8_t* __restrict copy, std::size_t copy_stride,
                                     const std::uint8_t* __restrict zeros, Sum* __restrict sum) {
    using Wide = std::conditional_t<sizeof(Sum) == 2, std::uint32_t, std::uint64_t>;
    constexpr int shift = 8 * sizeof(Sum);
    const int r = box.full;
    for (std::size_t i = 0; i < n; ++i) sum[i] = 0;
    for (int y = 0; y <= std::min(r, height - 1); ++y)
        for (std::size_t i = 0; i < n; ++i) sum[i] = static_cast<Sum>(sum[i] + copy[y * copy_stride + i]);
    const double width = 2 * r + 1 + 2 * box.edge;
    const double one = std::ldexp(1.0, shift);
    const auto whole = static_cast<Sum>(std::min(one - 1, std::floor(one / width)));
    const auto part = static_cast<Sum>(std::floor(one * box.edge / width));
    const auto half = static_cast<Sum>(width / 2);
    const auto level = static_cast<Sum>(width);
    auto row_at = [&](int y) {
        return y >= 0 && y < height ? copy + static_cast<std::size_t>(y) * copy_stride : zeros;
    };
    for (int y = 0; y < height; ++y) {
        std::uint8_t* __restrict row = data + y * stride;
        if (part == 0) {
            for (std::size_t i = 0; i < n; ++i)
                row[i] = static_cast<std::uint8_t>((Wide{static_cast<Sum>(sum[i] + half)} * Wide{whole}) >> shift);
        } else {
            const std::uint8_t* __restrict above = row_at(y - r - 1);
            const std::uint8_t* __restrict below = row_at(y + r + 1);
            // Both shares are truncated, a level lost between them on
            // average: the whole one gets that level back (so passes do not
            // darken the picture step by step), and the sum is held to 255.
            for (std::size_t i = 0; i < n; ++i) {
                const auto edges = static_cast<Sum>(above[i] + below[i]);
                const auto whole_share =
                    static_cast<Sum>((Wide{static_cast<Sum>(sum[i] + level)} * Wide{whole}) >> shift);
                const auto edge_share = static_cast<Sum>((Wide{edges} * Wide{part}) >> shift);
                row[i] = static_cast<std::uint8_t>(std::min<Sum>(255, static_cast<Sum>(whole_share + edge_share)));
            }
        }
        const int in = y + r + 1, out = y - r;
        if (in < height) {
            const std::uint8_t* add = copy + static_cast<std::size_t>(in) * copy_stride;
            for (std::size_t i = 0; i < n; ++i) sum[i] = static_cast<Sum>(sum[i] + add[i]);
        }
        if (out >= 0) {
            const std::uint8_t* sub = copy + static_cast<std::size_t>(out) * copy_stride;
            for (std::size_t i = 0; i < n; ++i) sum[i] = static_cast<Sum>(sum[i] - sub[i]);
        }
    }
}

// `passes` passes down the columns, each reading one buffer and writing
// the other (the picture and a plane of its size, in turn), so that no
// pass needs a copy of its input; the result ends in the picture.
void blur_columns(std::uint8_t* data, int width, int height, std::size_t stride, int ch, const Box& box, int passes,
                  BlurBuffers& b) {
    if (passes <= 0) return;
    const std::size_t n = static_cast<std::size_t>(width) * ch;
    b.copy.resize(static_cast<std::size_t>(height) * n);
    b.zeros.assign(n, 0);
    std::uint8_t* planes[2] = {data, b.copy.data()};
    const std::size_t strides[2] = {stride, n};
    // 255 a byte over the whole pixels, plus the box's width for rounding.
    const bool short_box = (2 * box.full + 1) * 255 + 2 * box.full + 3 <= 65535;
    if (short_box) b.sum16.resize(n);
    else b.sum32.resize(n);
    int from = 0;
    for (int pass = 0; pass < passes; ++pass, from = 1 - from) {
        std::uint8_t* to = planes[1 - from];
        if (short_box)
            sum_columns(to, height, strides[1 - from], n, box, planes[from], strides[from], b.zeros.data(),
                        b.sum16.data());
        else
            sum_columns(to, height, strides[1 - from], n, box, planes[from], strides[from], b.zeros.data(),
                        b.sum32.data());
    }
    if (from == 1)
        for (int y = 0; y < height; ++y) std::memcpy(data + y * stride, &b.copy[y * n], n);
}

// Rows are blurred as the columns of the transposed picture, where the
// work runs on many bytes at once; the transposition goes in blocks to
// stay in cache.
template <class Pixel>
void transpose(const std::uint8_t* in, int width, int height, std::size_t stride, std::uint8_t* out,
               std::size_t out_stride) {
    constexpr int kBlock = 16;
    for (int y0 = 0; y0 < height; y0 += kBlock)
        for (int x0 = 0; x0 < width; x0 += kBlock)
            for (int y = y0; y < std::min(height, y0 + kBlock); ++y) {
                const auto* row = reinterpret_cast<const Pixel*>(in + y * stride);
                for (int x = x0; x < std::min(width, x0 + kBlock); ++x)
                    std::memcpy(out + x * out_stride + y * sizeof(Pixel), &row[x], sizeof(Pixel));
            }
}

template <class Pixel>
void blur_rows(std::uint8_t* data, int width, int height, std::size_t stride, const Box& box, int passes,
               BlurBuffers& b) {
    const std::size_t t_stride = static_cast<std::size_t>(height) * sizeof(Pixel);
    std::vector<std::uint8_t>& t = b.transposed;
    t.resize(t_stride * width);
    transpose<Pixel>(data, width, height, stride, t.data(), t_stride);
    blur_columns(t.data(), height, width, t_stride, sizeof(Pixel), box, passes, b);
    transpose<Pixel>(t.data(), height, width, t_stride, data, stride);
}

// The format's blur is the width of the box, in stage pixels; 1 or less
// leaves the picture as it is.
Box box_of(double width) {
    if (!std::isfinite(width) || width <= 1) return {};
    const double half = std::min((width - 1) / 2, double(kMaxRadius));
    Box b;
    b.full = static_cast<int>(half);
    b.edge = half - b.full;
    if (b.edge < 1.0 / 256) b.edge = 0;
    return b;
}

double box_width(double blur, double scale) { return std::isfinite(scale) ? blur * scale : 0; }

// How far one pass of the box reaches from its centre.
int reach_of(const Box& b) { return b.full + (b.edge > 0 ? 1 : 0); }

int reach_of(double blur, double scale) { return reach_of(box_of(box_width(blur, scale))); }

double clamped(double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

// A filter's strength in 1/256ths, for integer arithmetic per pixel.
std::uint32_t strength_256(const Filter& f) {
    return static_cast<std::uint32_t>(std::lround(clamped(f.strength, 0, 255) * 256));
}

unsigned strengthened(unsigned level, std::uint32_t s256) {
    return static_cast<unsigned>(std::min<std::uint64_t>(255, (std::uint64_t{level} * s256) >> 8));
}

struct Offset final {
    int dx = 0, dy = 0;
};

Offset offset_of(const Filter& f, double scale) {
    const double d = clamped(f.distance, -2000, 2000) * clamped(scale, 0, 1000);
    const double a = std::isfinite(f.angle) ? f.angle : 0;
    return {static_cast<int>(std::lround(std::cos(a) * d)), static_cast<int>(std::lround(std::sin(a) * d))};
}

std::vector<std::uint8_t>& alpha_plane(const std::uint32_t* argb, int width, int height, int stride_px, bool invert) {
    std::vector<std::uint8_t>& a = scratch().alpha;
    a.resize(static_cast<std::size_t>(width) * height);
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

// `fx` (premultiplied) laid over `obj` only where the object is, at its
// alpha; the object's alpha stays as it was.
std::uint32_t atop(std::uint32_t fx, std::uint32_t obj) {
    const unsigned own = obj >> 24, keep = 255 - (fx >> 24);
    auto ch = [&](int sh) { return mul255((fx >> sh) & 255, own) + mul255((obj >> sh) & 255, keep); };
    return pack(own, ch(16), ch(8), ch(0));
}

// A plane with a border of `fill` `px` wide at the sides and `py` at top
// and bottom, so that lookups shifted by up to that much need no checks.
struct Padded final {
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0;
    int px = 0, py = 0;
    int at(int x, int y) const {
        return data[static_cast<std::size_t>(y + py) * stride + static_cast<std::size_t>(x + px)];
    }
};

Padded padded(const std::vector<std::uint8_t>& a, int width, int height, int px, int py, std::uint8_t fill) {
    std::vector<std::uint8_t>& data = scratch().padded;
    Padded p;
    p.px = px;
    p.py = py;
    p.stride = static_cast<std::size_t>(width) + 2 * static_cast<std::size_t>(px);
    data.assign(p.stride * (static_cast<std::size_t>(height) + 2 * static_cast<std::size_t>(py)), fill);
    p.data = data.data();
    for (int y = 0; y < height; ++y)
        std::memcpy(&data[static_cast<std::size_t>(y + py) * p.stride + static_cast<std::size_t>(px)],
                    &a[static_cast<std::size_t>(y) * width], static_cast<std::size_t>(width));
    return p;
}

// A premultiplied colour at coverage `s` (0..255).
std::uint32_t scaled(std::uint32_t c, unsigned s) {
    return pack(mul255(c >> 24, s), mul255((c >> 16) & 255, s), mul255((c >> 8) & 255, s), mul255(c & 255, s));
}

// A gradient filter's colours by level, premultiplied: stops in the order
// given, each channel (and alpha) straight between two stops, the end
// stops' colours before the first and past the last.
std::array<std::uint32_t, 256> ramp(const std::vector<GradientStop>& stops) {
    std::array<std::uint32_t, 256> out{};
    if (stops.empty()) return out;
    std::size_t next = 0;
    for (int level = 0; level < 256; ++level) {
        while (next < stops.size() && stops[next].ratio < level) ++next;
        const GradientStop& hi = stops[std::min(next, stops.size() - 1)];
        const GradientStop& lo = stops[next == 0 ? 0 : next - 1];
        const double span = double(hi.ratio) - lo.ratio;
        const double t =
            next == 0 || next >= stops.size() || span <= 0 ? (next >= stops.size() ? 0 : 1) : (level - lo.ratio) / span;
        auto mix = [&](std::uint8_t a, std::uint8_t b) { return static_cast<unsigned>(std::lround(a + (b - a) * t)); };
        const unsigned al = mix(lo.color.a, hi.color.a);
        out[static_cast<std::size_t>(level)] =
            pack(al, mul255(mix(lo.color.r, hi.color.r), al), mul255(mix(lo.color.g, hi.color.g), al),
                 mul255(mix(lo.color.b, hi.color.b), al));
    }
    return out;
}

void shadow(std::uint32_t* argb, int width, int height, int stride_px, const Filter& f, double scale) {
    const bool graded = f.kind == Filter::Kind::gradient_glow;
    const std::array<std::uint32_t, 256> colours = graded ? ramp(f.gradient) : std::array<std::uint32_t, 256>{};
    const bool inner = f.inner;
    std::vector<std::uint8_t>& a = alpha_plane(argb, width, height, stride_px, inner);
    box_blur(a.data(), width, height, width, 1, box_width(f.blur_x, scale), box_width(f.blur_y, scale), blur_passes(f));
    const Offset o = offset_of(f, scale);
    const std::uint32_t strength = strength_256(f);
    const Padded shifted =
        padded(a, width, height, std::min(std::abs(o.dx), width), std::min(std::abs(o.dy), height), inner ? 255 : 0);
    const bool alone = f.knockout || f.hide_object;
    for (int y = 0; y < height; ++y) {
        const int sy = std::clamp(y - o.dy, -shifted.py, height - 1 + shifted.py);
        for (int x = 0; x < width; ++x) {
            std::uint32_t& p = argb[static_cast<std::size_t>(y) * stride_px + x];
            const unsigned own = p >> 24;
            // An outer shadow under an opaque pixel does not show.
            if (!alone && !inner && own == 255) continue;
            const int sx = std::clamp(x - o.dx, -shifted.px, width - 1 + shifted.px);
            const unsigned s = strengthened(static_cast<unsigned>(shifted.at(sx, sy)), strength);
            if (!s && !alone && !(colours[0] >> 24)) continue;
            // An inner shadow shows inside the object, an outer one outside.
            const unsigned cover = inner ? own : f.knockout ? 255 - own : 255;
            std::uint32_t fx = graded ? scaled(colours[s], cover) : tinted(f.color, mul255(s, cover));
            p = composite(p, fx, inner, f.knockout, f.hide_object);
        }
    }
}

// A bevel: the blurred alpha looked up towards the light and away from
// it; where the first is higher the edge faces the light (highlight),
// where it is lower it faces away (shadow).
void bevel(std::uint32_t* argb, int width, int height, int stride_px, const Filter& f, double scale) {
    std::vector<std::uint8_t>& a = alpha_plane(argb, width, height, stride_px, false);
    box_blur(a.data(), width, height, width, 1, box_width(f.blur_x, scale), box_width(f.blur_y, scale), blur_passes(f));
    const Offset o = offset_of(f, scale);
    const std::uint32_t strength = strength_256(f);
    const int dx = std::min(std::abs(o.dx), width), dy = std::min(std::abs(o.dy), height);
    const int ox = o.dx < 0 ? -dx : dx, oy = o.dy < 0 ? -dy : dy;
    const Padded lit = padded(a, width, height, dx, dy, 0);
    const bool full = f.on_top, inner = f.inner && !full;
    const bool alone = f.knockout || f.hide_object;
    const bool graded = f.kind == Filter::Kind::gradient_bevel;
    const std::array<std::uint32_t, 256> colours = graded ? ramp(f.gradient) : std::array<std::uint32_t, 256>{};
    // Without knockout or a hidden object, an effect that is nothing (no
    // difference in light, nothing to cover) leaves the pixel as it is.
    const bool skip_level = !alone && !(colours[128] >> 24);
    std::vector<std::int16_t>& diff = scratch().diff;
    diff.resize(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        // The row's differences first, in one loop over many pixels at once.
        const std::uint8_t* __restrict towards =
            &lit.data[static_cast<std::size_t>(y + oy + lit.py) * lit.stride + static_cast<std::size_t>(lit.px + ox)];
        const std::uint8_t* __restrict away =
            &lit.data[static_cast<std::size_t>(y - oy + lit.py) * lit.stride + static_cast<std::size_t>(lit.px - ox)];
        std::int16_t* __restrict row_diff = diff.data();
        for (int x = 0; x < width; ++x)
            row_diff[x] = static_cast<std::int16_t>(static_cast<std::int16_t>(towards[x]) - away[x]);
        for (int x = 0; x < width; ++x) {
            const int d = row_diff[x];
            if (!d && skip_level) continue;
            std::uint32_t& p = argb[static_cast<std::size_t>(y) * stride_px + x];
            const unsigned own = p >> 24;
            // An outer bevel lies under its object, as an outer glow does:
            // the object's own alpha already hides what is under it, so only
            // knockout cuts the effect to the outside.
            const unsigned cover = full ? 255 : inner ? own : f.knockout ? 255 - own : 255;
            if (!alone && (inner ? !own : !full && own == 255)) continue;
            const unsigned level = strengthened(static_cast<unsigned>(std::abs(d)), strength);
            std::uint32_t fx;
            if (graded) {
                // Highlight levels count down from the middle, shadow ones up.
                const int at = std::clamp(128 + (d > 0 ? -1 : 1) * static_cast<int>(level + 1) / 2, 0, 255);
                fx = colours[static_cast<std::size_t>(at)];
            } else {
                fx = d > 0 ? tinted(f.highlight, level) : tinted(f.color, level);
            }
            // An inner bevel shades the object where it is: the object keeps
            // its own alpha, so a half-transparent one is not made more solid.
            if (inner && !alone) p = atop(fx, p);
            else p = composite(p, scaled(fx, cover), inner || full, f.knockout, f.hide_object);
        }
    }
}

// Colours are weighed unpremultiplied; the result is held within 0..255.
// Neighbours past the box are its edge pixels (clamp) or the filter's
// colour.
void convolution(std::uint32_t* argb, int width, int height, int stride_px, const Filter& f) {
    const int kx = f.kernel_x, ky = f.kernel_y;
    if (kx <= 0 || ky <= 0 || f.kernel.size() != static_cast<std::size_t>(kx) * ky) return;
    std::vector<float> src(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y) * stride_px + x];
            const float a = float(p >> 24);
            float* o = &src[(static_cast<std::size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) o[c] = a > 0 ? std::min(255.0f, float((p >> (16 - 8 * c)) & 255) * 255 / a) : 0;
            o[3] = a;
        }
    const float outside[4] = {float(f.color.r), float(f.color.g), float(f.color.b), float(f.color.a)};
    const float div = std::isfinite(f.divisor) && f.divisor != 0 ? f.divisor : 1;
    const float bias = std::isfinite(f.bias) ? f.bias : 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < ky; ++j)
                for (int i = 0; i < kx; ++i) {
                    const float w = f.kernel[static_cast<std::size_t>(j) * kx + i];
                    if (w == 0 || !std::isfinite(w)) continue;
                    int sx = x + i - kx / 2, sy = y + j - ky / 2;
                    const bool in = sx >= 0 && sx < width && sy >= 0 && sy < height;
                    if (!in && f.clamp) {
                        sx = std::clamp(sx, 0, width - 1);
                        sy = std::clamp(sy, 0, height - 1);
                    }
                    const float* p = in || f.clamp ? &src[(static_cast<std::size_t>(sy) * width + sx) * 4] : outside;
                    for (int c = 0; c < 4; ++c) sum[c] += p[c] * w;
                }
            const float* self = &src[(static_cast<std::size_t>(y) * width + x) * 4];
            float out[4];
            for (int c = 0; c < 4; ++c) out[c] = std::clamp(sum[c] / div + bias, 0.0f, 255.0f);
            if (f.preserve_alpha) out[3] = self[3];
            const auto al = static_cast<unsigned>(std::lround(out[3]));
            auto pm = [&](float c) { return static_cast<unsigned>(std::lround(c * out[3] / 255.0f)); };
            argb[static_cast<std::size_t>(y) * stride_px + x] = pack(al, pm(out[0]), pm(out[1]), pm(out[2]));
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

void box_blur(std::uint8_t* data, int width, int height, int stride, int channels, double box_x, double box_y,
              int passes) {
    if (width <= 0 || height <= 0 || stride <= 0 || (channels != 1 && channels != 4)) return;
    const Box bx = box_of(box_x), by = box_of(box_y);
    passes = std::clamp(passes, 0, kMaxPasses);
    BlurBuffers& b = scratch().blur;
    const auto row_bytes = static_cast<std::size_t>(stride);
    // Box blurs along the two axes give the same picture in either order.
    if (!by.none()) blur_columns(data, width, height, row_bytes, channels, by, passes, b);
    if (!bx.none() && passes > 0) {
        if (channels == 4) blur_rows<std::uint32_t>(data, width, height, row_bytes, bx, passes, b);
        else blur_rows<std::uint8_t>(data, width, height, row_bytes, bx, passes, b);
    }
}

int blur_passes(const Filter& f) { return std::clamp(f.passes, 0, kMaxPasses); }

namespace {

// The part of the picture a filter can change: the box round its pixels
// that are not transparent, grown by how far the blur and the offset
// reach (twice, so that the blur's zero edge stays clear of the object).
struct Area final {
    int x = 0, y = 0, width = 0, height = 0;
};

Area reach(const std::uint32_t* argb, int width, int height, int stride_px, const Filter& f, double scale) {
    const auto [bx, by, bw, bh] = opaque_box(argb, width, height, stride_px);
    if (bw == 0) return {};
    const int x0 = bx, y0 = by, x1 = bx + bw - 1, y1 = by + bh - 1;
    const auto [gx, gy] = filter_reach(f, scale);
    auto lo = [](int v) { return std::max(0, v); };
    Area a;
    a.x = lo(x0 - gx);
    a.y = lo(y0 - gy);
    a.width = std::min(width, x1 + gx + 1) - a.x;
    a.height = std::min(height, y1 + gy + 1) - a.y;
    return a;
}

// Sweeps a filter makes over each pixel it can reach.
std::size_t sweeps(const Filter& f, double scale) {
    if (f.kind == Filter::Kind::convolution)
        return 2 + 4 * static_cast<std::size_t>(std::max(0, f.kernel_x)) *
                       static_cast<std::size_t>(std::max(0, f.kernel_y));
    const std::size_t planes = f.kind == Filter::Kind::blur ? 4 : 1;
    const auto passes = static_cast<std::size_t>(blur_passes(f));
    const std::size_t axes = (reach_of(f.blur_x, scale) > 0 ? 1 : 0) + (reach_of(f.blur_y, scale) > 0 ? 1 : 0);
    return 2 + planes * passes * axes;
}

}  // namespace

bool apply_filter(std::uint32_t* argb, int width, int height, int stride_px, const Filter& f, double scale,
                  std::size_t& budget) {
    if (width <= 0 || height <= 0) return true;
    // Finding the area is one sweep over the whole picture.
    const std::size_t scan = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (scan > budget) return false;
    budget -= scan;
    // A colour matrix that adds alpha paints transparent pixels too.
    Area a{0, 0, width, height};
    if (f.kind != Filter::Kind::color_matrix || !(f.matrix[19] > 0))
        a = reach(argb, width, height, stride_px, f, scale);
    if (a.width <= 0 || a.height <= 0) return true;
    const std::size_t work = static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * sweeps(f, scale);
    if (work > budget) return false;
    budget -= work;
    argb += static_cast<std::ptrdiff_t>(a.y) * stride_px + a.x;
    width = a.width;
    height = a.height;
    switch (f.kind) {
        case Filter::Kind::drop_shadow:
        case Filter::Kind::glow:
        case Filter::Kind::gradient_glow: shadow(argb, width, height, stride_px, f, scale); break;
        case Filter::Kind::bevel:
        case Filter::Kind::gradient_bevel: bevel(argb, width, height, stride_px, f, scale); break;
        case Filter::Kind::convolution: convolution(argb, width, height, stride_px, f); break;
        case Filter::Kind::color_matrix: color_matrix(argb, width, height, stride_px, f); break;
        case Filter::Kind::blur:
            box_blur(reinterpret_cast<std::uint8_t*>(argb), width, height, stride_px * 4, 4, box_width(f.blur_x, scale),
                     box_width(f.blur_y, scale), blur_passes(f));
            break;
    }
    let_go_if_large(scratch());
    return true;
}

std::array<int, 2> filter_reach(const Filter& f, double scale) {
    // A convolution stays within its object's box.
    if (f.kind == Filter::Kind::convolution) return {0, 0};
    const Offset o = offset_of(f, scale);
    const int passes = blur_passes(f);
    return {2 * reach_of(f.blur_x, scale) * passes + std::abs(o.dx) + 2,
            2 * reach_of(f.blur_y, scale) * passes + std::abs(o.dy) + 2};
}

std::array<int, 4> opaque_box(const std::uint32_t* px, int width, int height, int stride_px) {
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    // Each row is read from its ends inwards, up to its first pixel that
    // shows on either side: the inside of an object is not read at all.
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = px + static_cast<std::ptrdiff_t>(y) * stride_px;
        int left = 0;
        while (left < width && !(row[left] >> 24)) ++left;
        if (left == width) continue;
        int right = width - 1;
        while (!(row[right] >> 24)) --right;
        x0 = std::min(x0, left);
        x1 = std::max(x1, right);
        y0 = std::min(y0, y);
        y1 = y;
    }
    return x1 < 0 ? std::array<int, 4>{0, 0, 0, 0} : std::array<int, 4>{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace tavrin::swf
