#pragma once
// Gradient noise for BitmapData.perlinNoise: octaves of smooth noise, each
// twice the frequency and half the weight of the one before, into the
// channels a script asks for. Clocks use it for paper, wood and sky
// textures; the exact pattern of any one seed is this player's own.
#include <cstdint>
#include <vector>

#include "display/bitmap_canvas.h"

namespace tavrin::swf {

struct PerlinNoise {
    double base_x = 1, base_y = 1;  // the size of the first octave's features, in pixels
    int octaves = 1;
    std::int32_t seed = 0;
    bool fractal = true;         // false: turbulence (the noise's magnitude)
    unsigned channels = 7;       // 1 red, 2 green, 4 blue, 8 alpha
    bool gray = false;           // one noise for red, green and blue
    std::vector<double> offset_x, offset_y;  // per octave, pixels; missing ones are 0
};

inline constexpr int kMaxNoiseOctaves = 16;

// Fills the whole canvas. Channels not asked for are 0 (alpha: opaque).
void perlin_noise(BitmapCanvas& canvas, const PerlinNoise& p);

}  // namespace tavrin::swf
