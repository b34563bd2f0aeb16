// Filters as pixels: how wide a blur's box is, the gradient and
// convolution kinds, and filter groups that cost only the box they cover.
#include <cmath>
#include <vector>

#include "render/filters.h"
#include "tests/script_harness.h"

namespace tavrin::swf::testing {
namespace {

constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};

// One pass along x over a row with a single full pixel in the middle: the
// blur value is the box's width, the two pixels past a whole odd width
// counted in part.
TEST(SwfFilterBlur, TheBoxIsAsWideAsTheBlurValue) {
    const struct Case {
        double width;
        std::vector<int> expected;  // from the middle outwards
    } cases[] = {
        {0.5, {255, 0}}, {1, {255, 0}}, {2, {128, 64, 0}}, {3, {85, 85, 0}}, {4, {64, 64, 32, 0}}, {5, {51, 51, 51, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> row(21, 0);
        row[10] = 255;
        box_blur(row.data(), 21, 1, 21, 1, c.width, 0, 1);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(row[10 + i], c.expected[i], 1) << "width " << c.width << " at +" << i;
            EXPECT_EQ(row[10 + i], row[10 - i]) << "width " << c.width << " at -" << i;
        }
    }
}

// A flat picture stays flat inside, whatever the width (short boxes sum in
// 16 bits, long ones in 32) and the number of passes.
TEST(SwfFilterBlur, AFlatPictureKeepsItsLevel) {
    for (double width : {2.0, 4.5, 10.0, 255.0, 300.0, 511.0}) {
        for (int passes : {1, 3}) {
            const int w = 2000;  // wider than three passes of the longest box reach
            std::vector<std::uint8_t> plane(static_cast<std::size_t>(w) * 4, 200);
            box_blur(plane.data(), w, 1, w * 4, 4, width, 0, passes);
            EXPECT_NEAR(plane[w / 2 * 4], 200, 1) << width << " x" << passes;
            EXPECT_NEAR(plane[w / 2 * 4 + 3], 200, 1) << width << " x" << passes;
        }
    }
}

std::vector<std::uint8_t> placed_with(std::uint16_t depth, std::uint16_t id, const std::vector<Filter>& filters) {
    Place p;
    p.depth = depth;
    p.character = id;
    p.matrix = Matrix{};
    p.filters = filters;
    return place_object(p);
}

Filter kind_of(Filter::Kind k) {
    Filter f;
    f.kind = k;
    f.passes = 1;
    return f;
}

// A blue square 30..60 with one filter read from the file: the centre, a
// pixel inside its top-left corner, one inside its bottom-right corner and
// one just left of it.
TEST(SwfFilter, GradientAndConvolutionKindsDraw) {
    struct Case {
        const char* what;
        Filter f;
        Rgba centre, top_left, bottom_right, outside;
    };
    Filter glow = kind_of(Filter::Kind::gradient_glow);
    glow.gradient = {{0, {255, 0, 0, 0}}, {255, kRed}};
    glow.blur_x = glow.blur_y = 8;
    glow.strength = 2;
    Filter bevel = kind_of(Filter::Kind::gradient_bevel);
    bevel.gradient = {{0, {255, 255, 255, 255}}, {128, {128, 128, 128, 0}}, {255, {0, 0, 0, 255}}};
    bevel.blur_x = bevel.blur_y = 3;
    bevel.distance = 3;
    bevel.angle = std::atan2(1.0, 1.0);
    bevel.strength = 4;
    bevel.inner = true;
    Filter tinted = kind_of(Filter::Kind::convolution);
    tinted.kernel_x = tinted.kernel_y = 1;
    tinted.kernel = {1};
    tinted.bias = 100;  // adds to red and green; alpha is kept
    Filter edged = kind_of(Filter::Kind::convolution);
    edged.kernel_x = edged.kernel_y = 3;
    edged.kernel = {0, 0, 0, 0, 0, 0, 0, 0, 1};  // each pixel takes its lower right neighbour's colour
    edged.clamp = false;
    edged.color = kRed;  // past the box's edge
    const Case cases[] = {
        {"gradient glow", glow, kBlue, kBlue, kBlue, {255, 0, 0, 160}},  // the level picks red at that alpha
        {"gradient bevel", bevel, kBlue, {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0, 0, 0}},
        {"convolution bias", tinted, {100, 100, 255, 255}, {100, 100, 255, 255}, {100, 100, 255, 255}, {0, 0, 0, 0}},
        {"convolution edge", edged, kBlue, kBlue, kRed, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Image img =
            draw_movie(movie(100, 100, {rect_shape(1, 30, 30, 60, 60, kBlue), placed_with(1, 1, {c.f})}, 8), 100, 100);
        EXPECT_TRUE(pixel_is(img, 45, 45, c.centre, 8)) << c.what;
        EXPECT_TRUE(pixel_is(img, 30, 30, c.top_left, 60)) << c.what;
        EXPECT_TRUE(pixel_is(img, 59, 59, c.bottom_right, 60)) << c.what;
        EXPECT_TRUE(pixel_is(img, 28, 45, c.outside, 60)) << c.what;
    }
}

// A half-transparent square (blue at alpha 128) with an unblurred bevel one
// pixel to the right: its left column is lit (white at level 128), its
// right column shaded (black at level 128). Inside the object, an outer
// bevel lies under it whole, an inner one is laid atop it (the object keeps
// its alpha), a full one over it; knockout keeps only the outside's share.
TEST(SwfFilterBevel, HalfTransparentObjectsByType) {
    struct Case {
        const char* what;
        bool inner, on_top, knockout;
        Rgba lit, shaded;
    };
    const Case cases[] = {
        {"outer", false, false, false, {85, 85, 255, 192}, {0, 0, 170, 192}},
        {"inner", true, false, false, {128, 128, 255, 128}, {0, 0, 128, 128}},
        {"full", false, true, false, {170, 170, 255, 192}, {0, 0, 85, 192}},
        {"outer knockout", false, false, true, {255, 255, 255, 64}, {0, 0, 0, 64}},
    };
    for (const Case& c : cases) {
        Filter bevel = kind_of(Filter::Kind::bevel);
        bevel.color = {0, 0, 0, 255};
        bevel.highlight = {255, 255, 255, 255};
        bevel.distance = 1;
        bevel.inner = c.inner;
        bevel.on_top = c.on_top;
        bevel.knockout = c.knockout;
        Image img = draw_movie(
            movie(100, 100, {rect_shape(1, 30, 30, 60, 60, {0, 0, 255, 128}), placed_with(1, 1, {bevel})}, 8), 100,
            100);
        EXPECT_TRUE(pixel_is(img, 30, 45, c.lit, 3)) << c.what;
        EXPECT_TRUE(pixel_is(img, 59, 45, c.shaded, 3)) << c.what;
    }
}

// Twenty small squares, each with a glow, within a budget that would hold
// only a few groups the size of the output: each group costs its own box,
// so every glow is drawn.
TEST(SwfFilter, GroupsCostTheBoxTheyCover) {
    Filter glow = kind_of(Filter::Kind::glow);
    glow.color = kRed;
    glow.blur_x = glow.blur_y = 4;
    glow.strength = 4;
    std::vector<std::vector<std::uint8_t>> tags;
    for (std::uint16_t i = 0; i < 20; ++i) {
        const double x = 10 + 40 * (i % 5), y = 10 + 40 * (i / 5);
        tags.push_back(rect_shape(static_cast<std::uint16_t>(i + 1), x, y, x + 10, y + 10, kBlue));
        tags.push_back(placed_with(static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 1), {glow}));
    }
    Limits limits;
    limits.max_render_segments = 100'000;  // 200x200: an output-sized group takes 20 000 of it, and its scan 10 000
    auto player = load(movie(200, 200, tags, 8), fixed_clock(0), limits);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->advance_frame().ok());
    Image img(200, 200);
    img.draw(*player);
    for (int i = 0; i < 20; ++i) {
        const int x = 10 + 40 * (i % 5), y = 10 + 40 * (i / 5);
        EXPECT_TRUE(pixel_is(img, x + 5, y + 5, kBlue)) << i;
        EXPECT_TRUE(pixel_is(img, x - 1, y + 5, kRed, 60)) << i;
    }
}

// The largest a file can ask for still draws, in bounded work: a 255 by
// 255 convolution, gradient filters with the widest blur, most passes and
// strength, a gradient of 255 stops in any order, a kernel shorter than
// its size says.
TEST(SwfFilter, LargestValuesOfTheNewKindsDrawWithinBounds) {
    Filter conv = kind_of(Filter::Kind::convolution);
    conv.kernel_x = conv.kernel_y = 255;
    conv.kernel.assign(255 * 255, 1.0f);
    conv.divisor = 0;
    Filter short_kernel = conv;
    short_kernel.kernel.resize(3);
    Filter ramp = kind_of(Filter::Kind::gradient_bevel);
    for (int i = 0; i < 255; ++i)
        ramp.gradient.push_back({static_cast<std::uint8_t>((i * 97) % 256), {255, 0, 0, static_cast<std::uint8_t>(i)}});
    ramp.blur_x = ramp.blur_y = 255;
    ramp.passes = 15;
    ramp.strength = 255;
    ramp.distance = 1e9;
    Filter glow = ramp;
    glow.kind = Filter::Kind::gradient_glow;
    for (const auto& list :
         {std::vector<Filter>{conv, short_kernel}, std::vector<Filter>{ramp, glow}, std::vector<Filter>(64, ramp)}) {
        auto p = load(movie(540, 540, {rect_shape(1, 100, 100, 440, 440, kBlue), placed_with(1, 1, list)}, 8));
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->advance_frame().ok());
        Image img(540, 540);
        img.draw(*p);
        EXPECT_LE(img.at(270, 270).a, 255);
    }
}

}  // namespace
}  // namespace tavrin::swf::testing
