// Pixels of rendered fixtures: fills on both sides of edges, curves,
// gradients, strokes, colour transforms, nested clips and the scaling.
#include "tests/fixtures.h"

namespace tavrin::swf::testing {
namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};

Image draw(const std::vector<std::uint8_t>& bytes, int w, int h) { return draw_movie(bytes, w, h); }

TEST(SwfRender, SharedEdgeCarriesAFillOnEachSide) {
    // Outline of a 80x40 box split by a vertical edge at x=50 whose left
    // side is red and right side blue. The outline runs anticlockwise on
    // screen, so its inside is on its left: fill0.
    ShapeWriter s(1, 3);
    int red = s.add_fill(solid(kRed));
    int blue = s.add_fill(solid(kBlue));
    auto t = [](double v) { return v * 20; };
    s.styles(red, 0, 0);
    s.move_to(t(50), t(30));
    s.line_to(t(10), t(30));
    s.line_to(t(10), t(70));
    s.line_to(t(50), t(70));
    s.styles(blue, 0, 0);
    s.line_to(t(90), t(70));
    s.line_to(t(90), t(30));
    s.line_to(t(50), t(30));
    s.styles(blue, red, 0);  // going down the middle: red on its right (west), blue on its left
    s.line_to(t(50), t(70));
    Image img = draw(movie(100, 100, {s.finish(), place(1, 1)}), 100, 100);
    EXPECT_TRUE(pixel_is(img, 30, 50, kRed));
    EXPECT_TRUE(pixel_is(img, 70, 50, kBlue));
    EXPECT_TRUE(pixel_is(img, 49, 50, kRed));
    EXPECT_TRUE(pixel_is(img, 50, 50, kBlue));
    EXPECT_TRUE(pixel_is(img, 5, 50, kClear));
    EXPECT_TRUE(pixel_is(img, 50, 20, kClear));
}

TEST(SwfRender, CurvesAreFollowedAndEdgesAntiAliased) {
    ShapeWriter s(1, 3);
    s.styles(0, s.add_fill(solid(kBlue)), 0);
    s.circle(50 * 20, 50 * 20, 40 * 20);
    Image img = draw(movie(100, 100, {s.finish(), place(1, 1)}), 100, 100);
    EXPECT_TRUE(pixel_is(img, 50, 50, kBlue));
    EXPECT_TRUE(pixel_is(img, 50, 12, kBlue));             // inside near the top
    EXPECT_TRUE(pixel_is(img, 50 + 27, 50 + 27, kBlue));   // r = 38 on the diagonal
    EXPECT_TRUE(pixel_is(img, 50 + 30, 50 + 30, kClear));  // r = 42 on the diagonal
    EXPECT_TRUE(pixel_is(img, 3, 3, kClear));
    // The circle's edge crosses pixel rows partially: some pixel on the
    // boundary is neither empty nor full.
    int partial = 0;
    for (int x = 0; x < 100; ++x) {
        int a = img.at(x, 20).a;
        partial += a > 10 && a < 245;
    }
    EXPECT_GE(partial, 2);
}

TEST(SwfRender, LinearAndRadialGradients) {
    ShapeWriter lin(1, 3);
    lin.styles(
        0, lin.add_fill(linear_gradient(gradient_box(50 * 20, 25 * 20, 100 * 20, 50 * 20), {{0, kRed}, {255, kBlue}})),
        0);
    lin.polygon({{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}});
    ShapeWriter rad(2, 3);
    rad.styles(0,
               rad.add_fill(radial_gradient(gradient_box(50 * 20, 75 * 20, 50 * 20, 50 * 20),
                                            {{0, {255, 255, 255, 255}}, {255, {0, 0, 0, 255}}})),
               0);
    rad.polygon({{0, 1000}, {2000, 1000}, {2000, 2000}, {0, 2000}});
    Image img = draw(movie(100, 100, {lin.finish(), rad.finish(), place(1, 1), place(2, 2)}), 100, 100);
    EXPECT_TRUE(pixel_is(img, 1, 25, kRed, 10));
    EXPECT_TRUE(pixel_is(img, 98, 25, kBlue, 10));
    EXPECT_TRUE(pixel_is(img, 50, 25, {128, 0, 127, 255}, 10));
    EXPECT_TRUE(pixel_is(img, 50, 75, {255, 255, 255, 255}, 12));
    EXPECT_TRUE(pixel_is(img, 50 + 12, 75, {128, 128, 128, 255}, 14));  // halfway out
    EXPECT_TRUE(pixel_is(img, 99, 99, {0, 0, 0, 255}, 6));              // beyond the radius: padded
}

TEST(SwfRender, StrokesHaveWidthAndColour) {
    ShapeWriter s(1, 3);
    LineStyle l;
    l.width = 6 * 20;
    l.color = kRed;
    s.styles(0, 0, s.add_line(l));
    s.move_to(10 * 20, 50 * 20);
    s.line_to(90 * 20, 50 * 20);
    Image img = draw(movie(100, 100, {s.finish(), place(1, 1)}), 100, 100);
    EXPECT_TRUE(pixel_is(img, 50, 50, kRed));
    EXPECT_TRUE(pixel_is(img, 50, 48, kRed));
    EXPECT_TRUE(pixel_is(img, 50, 52, kRed));
    EXPECT_TRUE(pixel_is(img, 50, 55, kClear));
}

TEST(SwfRender, ColourTransformsAndNestedClipMatrices) {
    // A red square inside a sprite, moved by the sprite and again by its
    // placement, at half alpha with the green channel added.
    TimelineWriter inner;
    inner.add(place(1, 1, translate(10 * 20, 0)));
    inner.show_frame();
    Place p;
    p.depth = 1;
    p.character = 2;
    Matrix m;
    m.a = m.d = 2;
    m.tx = 20 * 20;
    m.ty = 20 * 20;
    p.matrix = m;
    p.color = ColorTransform{1, 1, 1, 0.5, 0, 255, 0, 0};
    Image img =
        draw(movie(100, 100, {rect_shape(1, 0, 0, 10, 10, kRed), define_sprite(2, inner), place_object(p)}), 100, 100);
    // Square spans x 20 + 2*10 .. 20 + 2*20 = 40..60, y 20..40.
    EXPECT_TRUE(pixel_is(img, 50, 30, {255, 255, 0, 128}, 4));
    EXPECT_TRUE(pixel_is(img, 35, 30, kClear));
    EXPECT_TRUE(pixel_is(img, 50, 45, kClear));
}

TEST(SwfRender, CoversTheBoxKeepingProportionsWithoutBackground) {
    // A 200x100 movie with a red left quarter and a blue right quarter;
    // into 100x100 it is scaled to 200x100 and cropped to its middle half.
    BitWriter bg;
    bg.rgb({0, 255, 0, 255});
    auto bytes = movie(200, 100,
                       {tag(TagCode::SetBackgroundColor, bg.take()), rect_shape(1, 0, 0, 60, 100, kRed),
                        rect_shape(2, 140, 0, 200, 100, kBlue), place(1, 1), place(2, 2)});
    Image img = draw(bytes, 100, 100);
    EXPECT_TRUE(pixel_is(img, 5, 50, kRed));     // movie x = 55
    EXPECT_TRUE(pixel_is(img, 50, 50, kClear));  // movie x = 100: background not drawn
    EXPECT_TRUE(pixel_is(img, 95, 50, kBlue));   // movie x = 145
    // Into 100x25 it is scaled to 100x50 and cropped at the top and bottom.
    Image wide = draw(bytes, 100, 25);
    EXPECT_TRUE(pixel_is(wide, 2, 12, kRed));
    EXPECT_TRUE(pixel_is(wide, 97, 12, kBlue));
}

// Filters blur whole pictures: their work counts with the render's budget,
// and a filter past it is left out while the shapes are still drawn.
TEST(SwfRender, FilterWorkCountsAgainstTheRendersBudget) {
    MovieWriter m(8, 100, 100, 12);
    m.add(rect_shape(1, 10, 30, 40, 60, kBlue));
    Filter shadow;
    shadow.color = kRed;
    shadow.blur_x = shadow.blur_y = 2;
    shadow.distance = 40;  // straight to the right
    Place p;
    p.depth = 1;
    p.character = 1;
    p.matrix = Matrix{};
    p.filters = {shadow};
    m.add(place_object(p));
    m.show_frame();
    const auto bytes = m.finish(false);
    const struct Case {
        std::size_t segments;
        bool shadow_drawn;
    } cases[] = {{Limits{}.max_render_segments, true}, {1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        Limits limits;
        limits.max_render_segments = c.segments;
        auto player = load(bytes, fixed_clock(0), limits);
        ASSERT_TRUE(player);
        ASSERT_TRUE(player->advance_frame().ok());
        Image img(100, 100);
        img.draw(*player);
        EXPECT_TRUE(pixel_is(img, 25, 45, kBlue));
        EXPECT_EQ(pixel_is(img, 65, 45, kRed, 40), c.shadow_drawn);
    }
}

}  // namespace
}  // namespace tavrin::swf::testing
