// Perlin noise into a BitmapData: the channels asked for, grey when asked,
// the same picture for the same seed, a spread of levels, bounded octaves.
#include <gtest/gtest.h>

#include <memory>

#include "display/perlin_noise.h"

namespace tavrin::swf {
namespace {

// Makes a fresh 32 by 32 canvas, opaque or not as asked, and fills it with `perlin_noise` in
// place. Each call starts from a new canvas, so two calls can be compared pixel by pixel.
std::unique_ptr<BitmapCanvas> noise(const PerlinNoise& p, bool transparent = true) {
    auto c = std::make_unique<BitmapCanvas>(32, 32, transparent, 0, std::make_shared<std::size_t>(1u << 20));
    perlin_noise(*c, p);
    return c;
}

// In the ARGB word, shift 24 gives alpha, 16 red, 8 green and 0 blue. For example, (0xFF804020 >>
// 16) & 0xFF is 0x80.
std::uint32_t channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

// The same settings must give the same picture twice. Seed 12 must change more than 512 of the
// 1024 pixels. Over the whole image the red channel must span more than 60 levels.
TEST(SwfPerlinNoise, ChannelsGreySeedsAndSpread) {
    PerlinNoise p;
    p.base_x = p.base_y = 8;
    p.octaves = 3;
    p.seed = 11;
    const auto a = noise(p), again = noise(p);
    PerlinNoise other = p;
    other.seed = 12;
    const auto b = noise(other);
    int differ = 0;
    std::uint32_t lo = 255, hi = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(a->get32(x, y), again->get32(x, y));
            differ += a->get32(x, y) != b->get32(x, y);
            EXPECT_EQ(channel(a->get32(x, y), 24), 255u) << "alpha not asked for stays opaque";
            lo = std::min(lo, channel(a->get32(x, y), 16));
            hi = std::max(hi, channel(a->get32(x, y), 16));
        }
    }
    EXPECT_GT(differ, 32 * 32 / 2) << "another seed, another picture";
    EXPECT_GT(hi - lo, 60u) << "noise, not a flat fill";

    struct Case {
        const char* what;
        unsigned channels;
        bool gray;
        bool red, green, blue;
    };
    // The channel masks are 1 for red, 6 (2 and 4) for green and blue, and 7 for all three with
    // grey.
    for (const Case& c : {Case{"red only", 1, false, true, false, false}, Case{"green and blue", 6, false, false, true, true},
                          Case{"grey", 7, true, true, true, true}}) {
        PerlinNoise q = p;
        q.channels = c.channels;
        q.gray = c.gray;
        const auto n = noise(q);
        bool any[3] = {false, false, false}, grey = true;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const std::uint32_t v = n->get32(x, y);
                // k = 0, 1, 2 reads red, green and blue at shifts 16, 8 and 0. A channel that was
                // not asked for must stay 0 at every pixel.
                for (int k = 0; k < 3; ++k) any[k] = any[k] || channel(v, 16 - 8 * k) != 0;
                grey = grey && channel(v, 16) == channel(v, 8) && channel(v, 8) == channel(v, 0);
            }
        }
        EXPECT_EQ(any[0], c.red) << c.what;
        EXPECT_EQ(any[1], c.green) << c.what;
        EXPECT_EQ(any[2], c.blue) << c.what;
        if (c.gray) {
            EXPECT_TRUE(grey) << c.what;
        }
    }
}

// Zero, huge negative and huge offset values and a million octaves must still draw without
// failing.
TEST(SwfPerlinNoise, NonsenseValuesDrawWithinBounds) {
    PerlinNoise p;
    p.base_x = 0;
    p.base_y = -1e300;
    p.octaves = 1000000;  // held at the most octaves there are
    p.offset_x = {1e308, -1e308};
    // The canvas is made opaque here, so alpha at any pixel should read 255.
    const auto c = noise(p, false);
    EXPECT_EQ(channel(c->get32(5, 5), 24), 255u);
}

}  // namespace
}  // namespace tavrin::swf
