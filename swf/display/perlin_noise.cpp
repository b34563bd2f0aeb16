/*
 * Fills a canvas with gradient noise. A Lattice is built once per call from the seed, and `level`
 * sums its octaves for one channel at one pixel. `perlin_noise` walks every pixel and asks `level`
 * for each wanted channel. Each channel samples the lattice 37 rows lower than the one before, so
 * one seed gives different channels. In gray mode red is computed once and copied to green and
 * blue.
 */
#include "display/perlin_noise.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavrin::swf {

namespace {

// A permutation of 0..255 shuffled by the seed, twice over so that corner
// lookups never wrap.
class Lattice final {
public:
    explicit Lattice(std::int32_t seed) {
        std::array<std::uint8_t, 256> p{};
        for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        // The seed is spread by a multiply before the linear congruential steps, so equal seeds
        // always give the same table.
        auto state = static_cast<std::uint32_t>(seed) * 2654435761u + 1u;
        for (int i = 255; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            // A Fisher–Yates shuffle: each slot swaps with one at or below it.
            std::swap(p[static_cast<std::size_t>(i)], p[(state >> 8) % static_cast<std::uint32_t>(i + 1)]);
        }
        for (std::size_t i = 0; i < 512; ++i) perm_[i] = p[i & 255];
    }

    // Smooth noise in -1..1 at (x, y).
    double at(double x, double y) const {
        const double fx = std::floor(x), fy = std::floor(y);
        // The coordinate wraps every 256 cells; masking the 64-bit floor also maps negatives, e.g.
        // floor -1 gives 255.
        const int xi = static_cast<int>(static_cast<std::int64_t>(fx) & 255);
        const int yi = static_cast<int>(static_cast<std::int64_t>(fy) & 255);
        const double dx = x - fx, dy = y - fy;
        const double u = fade(dx), v = fade(dy);
        // `a` and `b` reach at most 255 + 255 = 510, and `a + 1` reaches 511, which still lies
        // inside the doubled table.
        const int a = perm_[static_cast<std::size_t>(xi)] + yi, b = perm_[static_cast<std::size_t>(xi + 1)] + yi;
        const double top = lerp(u, grad(perm_[static_cast<std::size_t>(a)], dx, dy),
                                grad(perm_[static_cast<std::size_t>(b)], dx - 1, dy));
        const double bottom = lerp(u, grad(perm_[static_cast<std::size_t>(a + 1)], dx, dy - 1),
                                   grad(perm_[static_cast<std::size_t>(b + 1)], dx - 1, dy - 1));
        // Diagonal gradients can reach past 1 in magnitude, so the result is clamped.
        return std::clamp(lerp(v, top, bottom), -1.0, 1.0);
    }

private:
    // 6t⁵ − 15t⁴ + 10t³ has zero slope and curvature at 0 and 1, so neighbouring cells join
    // smoothly.
    static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static double lerp(double t, double a, double b) { return a + t * (b - a); }
    static double grad(int hash, double x, double y) {
        // The hash's low three bits pick one of eight gradient directions.
        switch (hash & 7) {
            case 0: return x + y;
            case 1: return x - y;
            case 2: return -x + y;
            case 3: return -x - y;
            case 4: return x;
            case 5: return -x;
            case 6: return y;
            default: return -y;
        }
    }
    std::array<int, 512> perm_{};
};

double octave_offset(const std::vector<double>& offsets, int octave) {
    const auto i = static_cast<std::size_t>(octave);
    // Offsets that are missing or not finite count as 0.
    return i < offsets.size() && std::isfinite(offsets[i]) ? offsets[i] : 0.0;
}

// One channel's level (0..255) at a pixel: the octaves summed and scaled
// back to the range of one.
std::uint32_t level(const Lattice& noise, const PerlinNoise& p, int x, int y, int channel) {
    // With 3 octaves, the weights are 1, 0.5 and 0.25, for a total of 1.75.
    const int octaves = std::clamp(p.octaves, 0, kMaxNoiseOctaves);
    double sum = 0, weight = 0, frequency = 1, amplitude = 1;
    // A base below 1 in magnitude is taken as 1, which also keeps the division away from zero.
    const double bx = std::max(1.0, std::fabs(p.base_x)), by = std::max(1.0, std::fabs(p.base_y));
    for (int o = 0; o < octaves; ++o) {
        const double nx = (x + octave_offset(p.offset_x, o)) / bx * frequency;
        const double ny = (y + octave_offset(p.offset_y, o)) / by * frequency + 37.0 * channel;
        const double n = noise.at(nx, ny);
        sum += amplitude * (p.fractal ? n : std::fabs(n));
        weight += amplitude;
        frequency *= 2;
        amplitude /= 2;
    }
    // With zero octaves, fractal noise gives 128 and turbulence gives 0.
    const double v = weight > 0 ? sum / weight : 0.0;
    // Fractal noise maps -1..1 to 0..1, so v = 0 becomes 0.5, which rounds to 128.
    const double unit = p.fractal ? (v + 1) / 2 : v;
    return static_cast<std::uint32_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255));
}

}  // namespace

void perlin_noise(BitmapCanvas& canvas, const PerlinNoise& p) {
    if (!canvas.valid()) return;
    const Lattice noise(p.seed);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            std::uint32_t rgb[3] = {0, 0, 0};
            for (int c = 0; c < 3; ++c) {
                const bool wanted = p.gray ? true : (p.channels >> c) & 1u;
                if (wanted) rgb[c] = p.gray && c > 0 ? rgb[0] : level(noise, p, x, y, c);
            }
            // Alpha is noise only when bit 8 is set; otherwise the pixel is opaque.
            const std::uint32_t alpha = (p.channels & 8u) ? level(noise, p, x, y, 3) : 255u;
            canvas.set32(x, y, alpha << 24 | rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
        }
    }
}

}  // namespace tavrin::swf
