/*
 * Holds a pixel canvas whose pixels are stored as 32-bit ARGB premultiplied by alpha, and charges
 * its pixel count to a shared budget when built, giving it back on dispose or destruction. Public
 * reads and writes take unpremultiplied ARGB and convert at the boundary, and stored forces alpha
 * to 255 on opaque canvases. Region operations clip with overlap against both the source and the
 * destination. Most operations that read a source canvas copy it into a scratch buffer first, so a
 * canvas can be its own source. Mutating calls that get past their early checks finish with
 * changed().
 */
#include "display/bitmap_canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/filters.h"

namespace tavrin::swf {
namespace {

// Shifts 24, 16, 8 and 0 select alpha, red, green and blue, matching pack.
std::uint32_t channel(std::uint32_t argb, int shift) { return (argb >> shift) & 255u; }

std::uint32_t pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

std::uint32_t clamp_byte(double v) {
    // NaN and values at or below 0 give 0; others are truncated, not rounded, and anything from
    // 255 up gives 255.
    if (!(v > 0)) return 0;
    return v >= 255 ? 255u : static_cast<std::uint32_t>(v);
}

// A source rectangle and where it lands, both cut to what exists.
struct Overlap final {
    int sx = 0, sy = 0, dx = 0, dy = 0, width = 0, height = 0;
};

// A negative start on either side moves both starts forward and shortens the run, then the run is
// capped by the room left on both sides. Example: sx -3, dx 5, width 10, target 20 wide gives sx
// 0, dx 8, width 7.
Overlap overlap(PixelRect from, int src_w, int src_h, int dx, int dy, int dst_w, int dst_h) {
    Overlap o{from.x, from.y, dx, dy, from.width, from.height};
    auto cut = [](int& s, int& d, int& len, int s_max, int d_max) {
        if (s < 0) d -= s, len += s, s = 0;
        if (d < 0) s -= d, len += d, d = 0;
        len = std::min({len, s_max - s, d_max - d});
    };
    cut(o.sx, o.dx, o.width, src_w, dst_w);
    cut(o.sy, o.dy, o.height, src_h, dst_h);
    // A non-positive size zeroes both sides, so callers' loops run no times.
    if (o.width <= 0 || o.height <= 0) o.width = o.height = 0;
    return o;
}

}  // namespace

BitmapCanvas::BitmapCanvas(int width, int height, bool transparent, std::uint32_t argb,
                           std::shared_ptr<std::size_t> pixels_left)
    : transparent_(transparent), pixels_left_(std::move(pixels_left)) {
    // A bad size or too small a budget leaves pixels_ null; the budget is charged only on success.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
    // Multiplied in size_t rather than int.
    const auto count = std::size_t(width) * std::size_t(height);
    if (!pixels_left_ || *pixels_left_ < count) return;
    *pixels_left_ -= count;
    pixels_ = std::make_shared<Bitmap>();
    pixels_->width = width;
    pixels_->height = height;
    // The fill colour is stored premultiplied.
    pixels_->pixels.assign(count, premultiply(stored(argb)));
}

BitmapCanvas::~BitmapCanvas() { dispose(); }

// Gives the pixels back to the budget; a second call finds pixels_ null and does nothing.
void BitmapCanvas::dispose() {
    if (!pixels_) return;
    *pixels_left_ += pixels_->pixels.size();
    pixels_.reset();
}

std::unique_ptr<BitmapCanvas> BitmapCanvas::clone() const {
    // The copy charges the budget itself; if the budget is used up, an invalid canvas is returned.
    auto copy = std::make_unique<BitmapCanvas>(width(), height(), transparent_, 0, pixels_left_);
    if (copy->valid()) copy->pixels_->pixels = pixels_->pixels;
    return copy;
}

std::uint32_t BitmapCanvas::premultiply(std::uint32_t argb) {
    const std::uint32_t a = channel(argb, 24);
    // Rounds to nearest: 0x80FF4000 becomes 0x80802000, as red gives (255*128+127)/255 = 128.
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return pack(a, mul(channel(argb, 16)), mul(channel(argb, 8)), mul(channel(argb, 0)));
}

std::uint32_t BitmapCanvas::unmultiply(std::uint32_t premul) {
    const std::uint32_t a = channel(premul, 24);
    // Zero alpha gives 0 for every channel. Example: 0x80802000 gives 0x80FF4000 again, red being
    // (128*255+64)/128 capped at 255.
    if (a == 0) return 0;
    auto div = [a](std::uint32_t c) { return std::min(255u, (c * 255 + a / 2) / a); };
    return pack(a, div(channel(premul, 16)), div(channel(premul, 8)), div(channel(premul, 0)));
}

std::uint32_t BitmapCanvas::stored(std::uint32_t argb) const { return transparent_ ? argb : argb | 0xFF000000u; }

PixelRect BitmapCanvas::clipped(PixelRect r) const {
    // A negative size flips the rect to start at its other corner: x 10 with width -4 becomes x 6
    // with width 4; it is then cut to the canvas.
    if (r.width < 0) r.x += r.width, r.width = -r.width;
    if (r.height < 0) r.y += r.height, r.height = -r.height;
    const Overlap o = overlap(r, width(), height(), r.x, r.y, width(), height());
    return {o.sx, o.sy, o.width, o.height};
}

std::uint32_t BitmapCanvas::get32(int x, int y) const {
    // Off-canvas reads give 0; colours come back unpremultiplied, so low-alpha pixels lose
    // precision.
    if (!valid() || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    return unmultiply(at(x, y));
}

void BitmapCanvas::set32(int x, int y, std::uint32_t argb) {
    if (!valid() || x < 0 || y < 0 || x >= width() || y >= height()) return;
    at(x, y) = premultiply(stored(argb));
    changed();
}

void BitmapCanvas::set_rgb(int x, int y, std::uint32_t rgb) {
    if (!valid() || x < 0 || y < 0 || x >= width() || y >= height()) return;
    // The pixel's existing alpha is kept while the colour is replaced.
    set32(x, y, (get32(x, y) & 0xFF000000u) | (rgb & 0xFFFFFFu));
}

void BitmapCanvas::fill(PixelRect r, std::uint32_t argb) {
    if (!valid()) return;
    r = clipped(r);
    const std::uint32_t p = premultiply(stored(argb));
    for (int y = r.y; y < r.y + r.height; ++y) std::fill_n(&at(r.x, y), r.width, p);
    changed();
}

void BitmapCanvas::copy(const BitmapCanvas& src, PixelRect from, int dx, int dy, const BitmapCanvas* alpha, int ax,
                        int ay, bool merge) {
    if (!valid() || !src.valid()) return;
    // Only a transparent alpha bitmap has alpha to give.
    if (alpha && (!alpha->valid() || !alpha->transparent())) alpha = nullptr;
    const Overlap o = overlap(from, src.width(), src.height(), dx, dy, width(), height());
    // Read first: the source may be this canvas, overlapping the target.
    std::vector<std::uint32_t> rows(std::size_t(o.width) * std::size_t(o.height));
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            std::uint32_t p = src.at(o.sx + x, o.sy + y);
            if (alpha) {
                // ax and ay line up with the origin of from, so offsets moved by clipping are
                // added back.
                const int mx = ax + (o.sx - from.x) + x, my = ay + (o.sy - from.y) + y;
                const std::uint32_t k = alpha->get32(mx, my) >> 24;
                const std::uint32_t c = unmultiply(p);
                // An opaque source takes the alpha bitmap's alpha as it is;
                // a transparent one multiplies the two in 256ths, a shade
                // under a true product (0xAA with 0x66 gives 67, not 68).
                const std::uint32_t a = src.transparent() ? channel(c, 24) * k >> 8 : k;
                p = premultiply(a << 24 | (c & 0xFFFFFFu));
            }
            rows[std::size_t(y) * o.width + x] = p;
        }
    // Where the alpha bitmap does not reach, nothing is copied.
    auto alpha_covers = [&](int x, int y) {
        const int mx = ax + (o.sx - from.x) + x, my = ay + (o.sy - from.y) + y;
        return mx >= 0 && my >= 0 && mx < alpha->width() && my < alpha->height();
    };
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            if (alpha && !alpha_covers(x, y)) continue;
            const std::uint32_t s = rows[std::size_t(y) * o.width + x];
            std::uint32_t& d = at(o.dx + x, o.dy + y);
            // An opaque canvas has no alpha to take: the source is drawn over it.
            if (merge || !transparent_) {
                const std::uint32_t keep = 255 - channel(s, 24);
                auto over = [&](int sh) { return channel(s, sh) + channel(d, sh) * keep / 255; };
                d = pack(over(24), over(16), over(8), over(0));
            } else {
                d = s;
            }
        }
    changed();
}

// Works on unpremultiplied channels, each multiplied, offset and clamped; an opaque canvas keeps
// alpha 255.
void BitmapCanvas::transform_colors(PixelRect r, const ColorTransform& cx) {
    if (!valid()) return;
    r = clipped(r);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const std::uint32_t c = unmultiply(at(x, y));
            auto apply = [&](int sh, double mult, double add) { return clamp_byte(channel(c, sh) * mult + add); };
            const std::uint32_t a = transparent_ ? apply(24, cx.a_mult, cx.a_add) : 255;
            at(x, y) = premultiply(
                pack(a, apply(16, cx.r_mult, cx.r_add), apply(8, cx.g_mult, cx.g_add), apply(0, cx.b_mult, cx.b_add)));
        }
    changed();
}

// m is a row-major 4x5 matrix: rows produce red, green, blue and alpha from (R, G, B, A, 1), with
// offsets in 0–255 units; {1,0,0,0,0} as the first row keeps red as it was.
void BitmapCanvas::color_matrix(const BitmapCanvas& src, PixelRect from, int dx, int dy,
                                const std::array<float, 20>& m) {
    if (!valid() || !src.valid()) return;
    const Overlap o = overlap(from, src.width(), src.height(), dx, dy, width(), height());
    std::vector<std::uint32_t> out(std::size_t(o.width) * std::size_t(o.height));
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            const std::uint32_t c = src.get32(o.sx + x, o.sy + y);
            const double in[4] = {double(channel(c, 16)), double(channel(c, 8)), double(channel(c, 0)),
                                  double(channel(c, 24))};
            std::uint32_t res[4];
            for (int row = 0; row < 4; ++row) {
                const float* k = &m[std::size_t(row) * 5];
                res[row] = clamp_byte(k[0] * in[0] + k[1] * in[1] + k[2] * in[2] + k[3] * in[3] + k[4]);
            }
            out[std::size_t(y) * o.width + x] = premultiply(stored(pack(res[3], res[0], res[1], res[2])));
        }
    // Results are written only after all are computed, so src may be this canvas.
    for (int y = 0; y < o.height; ++y) std::copy_n(&out[std::size_t(y) * o.width], o.width, &at(o.dx, o.dy + y));
    changed();
}

void BitmapCanvas::blur(const BitmapCanvas& src, PixelRect from, int dx, int dy, const Filter& f) {
    if (!valid() || !src.valid()) return;
    const Overlap o = overlap(from, src.width(), src.height(), dx, dy, width(), height());
    std::vector<std::uint32_t> out(std::size_t(o.width) * std::size_t(o.height));
    for (int y = 0; y < o.height; ++y)
        std::copy_n(src.pixels_->pixels.begin() + std::ptrdiff_t(o.sy + y) * src.width() + o.sx, o.width,
                    &out[std::size_t(y) * o.width]);
    // Radius is half the clamped blur: a blur of 9 gives radius 4. Passes are limited to 0–15.
    const auto radius = [](double b) { return static_cast<int>(std::clamp(b, 0.0, 255.0) / 2); };
    if (!out.empty())
        box_blur(reinterpret_cast<std::uint8_t*>(out.data()), o.width, o.height, o.width * 4, 4, radius(f.blur_x),
                 radius(f.blur_y), std::clamp(f.passes, 0, 15));
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            const std::uint32_t p = out[std::size_t(y) * o.width + x];
            // An opaque target has its alpha forced back to 255 after blurring.
            at(o.dx + x, o.dy + y) = transparent_ ? p : premultiply(unmultiply(p) | 0xFF000000u);
        }
    changed();
}

std::int64_t BitmapCanvas::dissolve(const BitmapCanvas& src, PixelRect from, int dx, int dy, std::int64_t seed,
                                    std::int64_t count, std::uint32_t fill) {
    if (!valid() || !src.valid()) return 0;
    const Overlap o = overlap(from, src.width(), src.height(), dx, dy, width(), height());
    const auto area = std::uint64_t(o.width) * std::uint64_t(o.height);
    if (area == 0 || count <= 0) return seed;
    // A full-period walk of the next power of two (an LCG with c odd and
    // a = 1 mod 4), skipping what lies past the area: every pixel once.
    std::uint64_t period = 1;
    while (period < area) period <<= 1;
    // The seed is masked to the period, and the final state is returned so the next call can
    // continue the sequence. Example: an area of 6 gives a period of 8, with states 6 and 7
    // skipped.
    std::uint64_t state = static_cast<std::uint64_t>(seed) & (period - 1);
    const std::uint32_t with = premultiply(stored(fill));
    // When the source is this canvas, chosen pixels take the fill colour instead of being copied.
    const bool self = &src == this;
    // count is capped at the area, so the loop ends once every pixel has been visited.
    auto todo = static_cast<std::uint64_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(area)));
    while (todo > 0) {
        state = (state * 1664525u + 1013904223u) & (period - 1);
        // States past the area are skipped without counting.
        if (state >= area) continue;
        const int x = static_cast<int>(state % std::uint64_t(o.width)), y = static_cast<int>(state / o.width);
        at(o.dx + x, o.dy + y) = self ? with : src.at(o.sx + x, o.sy + y);
        --todo;
    }
    changed();
    return static_cast<std::int64_t>(state);
}

// Maps each target pixel centre back through the inverse of m and samples the nearest source
// pixel; points outside the source are skipped. Example: a=d=2 maps target (5,5) to source pixel
// (2,2). A singular or non-finite matrix draws nothing.
void BitmapCanvas::draw(const BitmapCanvas& src, const Matrix& m, const ColorTransform& cx) {
    if (!valid() || !src.valid()) return;
    const double det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-9) return;
    const double tx = m.tx, ty = m.ty;
    // The snapshot lets a canvas draw itself without reading pixels it has already changed.
    const auto snapshot = src.pixels_->pixels;
    const int sw = src.width(), sh = src.height();
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            const double px = x + 0.5 - tx, py = y + 0.5 - ty;
            const double u = (m.d * px - m.c * py) / det, v = (-m.b * px + m.a * py) / det;
            if (!(u >= 0 && v >= 0 && u < sw && v < sh)) continue;
            const std::uint32_t c = unmultiply(snapshot[std::size_t(v) * sw + std::size_t(u)]);
            const Rgba t = cx.apply(Rgba{std::uint8_t(channel(c, 16)), std::uint8_t(channel(c, 8)),
                                         std::uint8_t(channel(c, 0)), std::uint8_t(channel(c, 24))});
            const std::uint32_t s = premultiply(pack(t.a, t.r, t.g, t.b));
            std::uint32_t& d = at(x, y);
            const std::uint32_t keep = 255 - channel(s, 24);
            auto over = [&](int sh2) { return channel(s, sh2) + channel(d, sh2) * keep / 255; };
            // stored forces alpha on opaque canvases after the blend.
            d = stored(pack(over(24), over(16), over(8), over(0)));
        }
    changed();
}

void BitmapCanvas::paint(const std::function<void(std::uint32_t*, int, int)>& painter) {
    if (!valid()) return;
    // The painter gets the raw premultiplied buffer, width and height, and its writes are kept as
    // they are, except that opaque canvases have alpha forced to 255 afterwards.
    painter(pixels_->pixels.data(), width(), height());
    if (!transparent_)
        for (std::uint32_t& px : pixels_->pixels) px |= 0xFF000000u;
    changed();
}

}  // namespace tavrin::swf
