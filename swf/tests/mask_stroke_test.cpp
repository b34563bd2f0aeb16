// Masks (fixed and moving, through the kept picture), stroke caps, joins
// and closed outlines, linear-light gradients and the shadow filters.
#include <cmath>
#include <numbers>

#include "tests/fixtures.h"
#include "tools/feature_movies.h"
#include "tools/media_writer.h"

namespace tavrin::swf::testing {
namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kClear{0, 0, 0, 0};

Image draw(const std::vector<std::uint8_t>& bytes, int frames = 1) { return draw_movie(bytes, 100, 100, frames); }

std::vector<std::uint8_t> mask_at(std::uint16_t depth, std::uint16_t id, std::uint16_t clip_depth, Matrix m = {},
                                  const char* name = nullptr) {
    Place p;
    p.depth = depth;
    p.character = id;
    p.clip_depth = clip_depth;
    p.matrix = m;
    if (name) p.name = name;
    return place_object(p);
}

TEST(SwfMask, ShowsOnlyWhatItCoversUpToItsClipDepth) {
    auto mask = rect_shape(1, 0, 0, 50, 100, {0, 0, 0, 40});  // its colour and alpha do not show
    auto red = rect_shape(2, 0, 0, 100, 30, kRed);
    auto blue = rect_shape(3, 0, 70, 100, 100, kBlue);
    struct Case {
        const char* what;
        std::uint16_t clip_depth;
        bool blue_masked;
    } cases[] = {
        {"masks depths 2 and 3", 3, true},
        {"masks depth 2 only", 2, false},
        {"masks itself: nothing", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool masks = c.clip_depth > 1;
        Image img = draw(movie(100, 100, {mask, red, blue, mask_at(1, 1, c.clip_depth), place(2, 2), place(3, 3)}));
        EXPECT_TRUE(pixel_is(img, 25, 15, kRed));
        EXPECT_TRUE(pixel_is(img, 75, 15, masks ? kClear : kRed));
        EXPECT_TRUE(pixel_is(img, 75, 85, c.blue_masked ? kClear : kBlue));
        EXPECT_TRUE(pixel_is(img, 25, 50, kClear));  // the mask itself is never drawn
    }
    // A clip depth of 0 masks nothing: the object is drawn as any other.
    Image img = draw(movie(100, 100, {mask, red, blue, mask_at(1, 1, 0), place(2, 2), place(3, 3)}));
    EXPECT_TRUE(pixel_is(img, 75, 15, kRed));
    EXPECT_TRUE(pixel_is(img, 25, 50, {0, 0, 0, 40}));
}

// A mask is its fills: a line round it (20 px wide here) covers nothing,
// and a text field masks by its glyphs wherever they reach, past its box.
TEST(SwfMask, FillsAndWholeGlyphsMask) {
    ShapeWriter outlined(1, 3);
    LineStyle line;
    line.width = 20 * 20;
    line.color = kBlack;
    outlined.styles(0, outlined.add_fill(solid(kBlack)), outlined.add_line(line));
    outlined.polygon({{30 * 20, 30 * 20}, {70 * 20, 30 * 20}, {70 * 20, 70 * 20}, {30 * 20, 70 * 20}});
    auto red = rect_shape(2, 0, 0, 100, 100, kRed);
    Image img = draw(movie(100, 100, {outlined.finish(), red, mask_at(1, 1, 2), place(2, 2)}));
    EXPECT_TRUE(pixel_is(img, 50, 50, kRed));
    EXPECT_TRUE(pixel_is(img, 25, 50, kClear));  // under the line only
    EXPECT_TRUE(pixel_is(img, 50, 75, kClear));

    // The font's "1" has its ink 20 to 25 px along, past this 24 px box's
    // right edge (and its 2 px gutter): shown, the field would clip it away.
    EditText field;
    field.id = 1;
    field.bounds = {0, 24 * 20, 0, 100 * 20};
    field.font_id = 10;
    field.height = 1024;
    field.use_outlines = true;
    field.text = "1";
    img = draw(movie(100, 100, {segment_font(10, 2), define_edit_text(field), red, mask_at(1, 1, 2), place(2, 2)}));
    EXPECT_TRUE(pixel_is(img, 24, 30, kRed));
    EXPECT_TRUE(pixel_is(img, 10, 30, kClear));
}

// A field of device text masks by its box, not by the platform's glyphs.
TEST(SwfMask, DeviceTextMasksByItsBox) {
    EditText field;
    field.id = 1;
    field.bounds = {10 * 20, 60 * 20, 10 * 20, 40 * 20};
    field.height = 240;
    field.text = "1";
    auto red = rect_shape(2, 0, 0, 100, 100, kRed);
    Image img = draw(movie(100, 100, {define_edit_text(field), red, mask_at(1, 1, 2), place(2, 2)}));
    EXPECT_TRUE(pixel_is(img, 55, 35, kRed));  // in the box, far from the text
    EXPECT_TRUE(pixel_is(img, 80, 80, kClear));
}

TEST(SwfMask, MovingMaskRepaintsLikeAFullRender) {
    // A mask clip that a script moves 10 px right each frame, over a red
    // band, with a shape above it; one player keeps its picture between
    // renders, the other draws everything each time.
    TimelineWriter clip;
    clip.add(place(1, 1));
    clip.show_frame();
    ActionWriter move;
    move.push({"m", 0, "m", 0}).op(op::GetProperty).push({10}).op(op::Add2).op(op::SetProperty);
    ActionWriter install;
    install.push({"this"}).op(op::GetVariable).push({"onEnterFrame"}).define_function("", {}, move).op(op::SetMember);
    auto bytes = movie(
        100, 100,
        {rect_shape(1, 0, 0, 20, 100, {}), rect_shape(2, 0, 40, 100, 60, kRed), rect_shape(3, 80, 0, 100, 10, kBlue),
         define_sprite(4, clip), mask_at(1, 4, 2, {}, "m"), place(2, 2), place(3, 3), do_action(install.bytes())});
    Limits plain;
    plain.max_render_cache_bytes = 0;
    auto kept = load(bytes);
    auto full = load(bytes, fixed_clock(0), plain);
    ASSERT_TRUE(kept && full);
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_TRUE(kept->advance_frame().ok());
        ASSERT_TRUE(full->advance_frame().ok());
        Image a(100, 100), b(100, 100);
        a.draw(*kept);
        b.draw(*full);
        int left = 10 * frame;  // the mask's left edge
        EXPECT_TRUE(pixel_is(a, left + 10, 50, kRed)) << "frame " << frame;
        EXPECT_TRUE(pixel_is(a, left + 30, 50, kClear)) << "frame " << frame;
        EXPECT_TRUE(pixel_is(a, 90, 5, kBlue)) << "frame " << frame;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_TRUE(near(a.at(x, y),
                                 {std::uint8_t(b.at(x, y).r), std::uint8_t(b.at(x, y).g), std::uint8_t(b.at(x, y).b),
                                  std::uint8_t(b.at(x, y).a)},
                                 0))
                    << x << "," << y;
    }
}

LineStyle line(double px, Cap cap, std::uint8_t join, double limit = 3) {
    LineStyle l;
    l.width = static_cast<std::uint16_t>(px * 20);
    l.color = kBlack;
    l.cap = cap;
    l.join = join;
    l.miter_limit = limit;
    return l;
}

std::vector<std::uint8_t> stroked(const LineStyle& l, const std::vector<std::pair<double, double>>& pts_px,
                                  bool close) {
    ShapeWriter s(1, 4);
    s.styles(0, 0, s.add_line(l));
    s.move_to(pts_px[0].first * 20, pts_px[0].second * 20);
    for (std::size_t i = 1; i < pts_px.size(); ++i) s.line_to(pts_px[i].first * 20, pts_px[i].second * 20);
    if (close) s.line_to(pts_px[0].first * 20, pts_px[0].second * 20);
    return movie(100, 100, {s.finish(), place(1, 1)}, 8);
}

TEST(SwfStroke, SquareCapsReachHalfTheWidthPastTheEnds) {
    Image square = draw(stroked(line(10, Cap::square, 0), {{20, 50}, {80, 50}}, false));
    EXPECT_TRUE(pixel_is(square, 15, 45, kBlack));  // the cap's corner
    EXPECT_TRUE(pixel_is(square, 13, 50, kClear));
    Image round = draw(stroked(line(10, Cap::round, 0), {{20, 50}, {80, 50}}, false));
    EXPECT_TRUE(pixel_is(round, 15, 45, kClear));
}

// Two 60 px edges meeting at (50.5, 20), the middle of a pixel column, with the given apex angle, opening
// downwards; the miter's tip points up the y axis.
std::vector<std::pair<double, double>> apex(double degrees) {
    double h = degrees / 2 * std::numbers::pi / 180;
    return {
        {50.5 - 60 * std::sin(h), 20 + 60 * std::cos(h)}, {50.5, 20}, {50.5 + 60 * std::sin(h), 20 + 60 * std::cos(h)}};
}

TEST(SwfStroke, MiterLimitCountsFromTheCornerAndCutsOffLongerTips) {
    // Width 6: a 25 degree tip lies 3 / sin(12.5°) = 13.9 px out, within
    // 2.4 widths (14.4 px); a 15 degree tip (23 px) is cut off at 14.4 px.
    Image mitred = draw(stroked(line(6, Cap::none, 2, 2.4), apex(25), false));
    EXPECT_TRUE(pixel_is(mitred, 50, 20 - 9, kBlack));
    Image cut = draw(stroked(line(6, Cap::none, 2, 2.4), apex(15), false));
    EXPECT_TRUE(pixel_is(cut, 50, 20 - 12, kBlack));
    EXPECT_TRUE(pixel_is(cut, 50, 20 - 16, kClear));
    Image bevel = draw(stroked(line(6, Cap::none, 1), apex(15), false));
    EXPECT_TRUE(pixel_is(bevel, 50, 20 - 6, kClear));
}

TEST(SwfStroke, ClosedOutlineIsJoinedWhereItStarts) {
    // A square outline starting at its top-left corner: with miter joins
    // and no caps, that corner is mitred like the others.
    Image img = draw(stroked(line(10, Cap::none, 2), {{30, 30}, {70, 30}, {70, 70}, {30, 70}}, true));
    EXPECT_TRUE(pixel_is(img, 26, 26, kBlack));
    EXPECT_TRUE(pixel_is(img, 73, 73, kBlack));
    EXPECT_TRUE(pixel_is(img, 50, 50, kClear));
}

TEST(SwfGradient, LinearLightInterpolation) {
    // Red to blue with a dark green in both stops, across 100 pixels. In
    // linear light the green comes back darker (its eight linear bits keep
    // little of it), and near either end the fading channel follows the
    // sRGB curve, not a straight line between a few points of it.
    struct Case {
        bool linear;
        int x;
        Rgba want;
    };
    const Case cases[] = {
        {false, 50, {127, 20, 128, 255}},
        {true, 50, {187, 13, 188, 255}},
        {true, 5, {249, 13, 66, 255}},
        {true, 95, {60, 13, 250, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.linear ? "linear" : "sRGB") << " at " << c.x);
        ShapeWriter s(1, 4);
        auto g = linear_gradient(gradient_box(50 * 20, 50 * 20, 100 * 20, 100 * 20),
                                 {{0, {255, 20, 0, 255}}, {255, {0, 20, 255, 255}}});
        g.linear_rgb = c.linear;
        s.styles(0, s.add_fill(g), 0);
        s.polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}});
        Image img = draw(movie(100, 100, {s.finish(), place(1, 1)}, 8));
        EXPECT_TRUE(pixel_is(img, c.x, 50, c.want, 2));
    }
}

// See-through stops in linear light: each colour is multiplied by its
// alpha as sRGB and divided by it again in linear light, so the bright
// channels of a faint stop come out darker (blue 255 at alpha 140 as 182)
// while a dark one keeps its level.
TEST(SwfGradient, LinearLightStopsWithAlpha) {
    ShapeWriter s(1, 4);
    auto g = linear_gradient(gradient_box(50 * 20, 50 * 20, 100 * 20, 100 * 20),
                             {{0, {255, 18, 25, 196}}, {200, {14, 20, 255, 140}}});
    g.linear_rgb = true;
    s.styles(0, s.add_fill(g), 0);
    s.polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}});
    Image img = draw(movie(100, 100, {s.finish(), place(1, 1)}, 8));
    // Half a pixel in, the blue has already risen steeply from the stop's 20.
    EXPECT_TRUE(pixel_is(img, 0, 50, {220, 13, 27, 196}, 3));
    EXPECT_TRUE(pixel_is(img, 95, 50, {13, 13, 182, 140}, 3));
}

TEST(SwfGradient, LevelsAreCutDownNotRounded) {
    // Green from 20 to 245 levels across 100 pixels: pixel x is
    // 20 + (x + 0.5) * 2.25 levels, and the part of a level past a whole
    // one is dropped.
    ShapeWriter s(1, 4);
    s.styles(0,
             s.add_fill(linear_gradient(gradient_box(50 * 20, 50 * 20, 100 * 20, 100 * 20),
                                        {{0, {0, 20, 0, 255}}, {255, {0, 245, 0, 255}}})),
             0);
    s.polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}});
    Image img = draw(movie(100, 100, {s.finish(), place(1, 1)}));
    for (auto [x, green] : {std::pair{2, 25}, {10, 43}, {50, 133}, {90, 223}}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(pixel_is(img, x, 50, {0, std::uint8_t(green), 0, 255}, 0));
    }
}

TEST(SwfGradient, FocalPointStopsShortOfTheEdge) {
    // A focal point past 0.98 of the radius draws as one at 0.98; below
    // that it still moves the gradient.
    auto picture = [](double focal) {
        ShapeWriter s(1, 4);
        s.styles(0,
                 s.add_fill(radial_gradient(gradient_box(50 * 20, 50 * 20, 100 * 20, 100 * 20),
                                            {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}}, focal)),
                 0);
        s.polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}});
        return draw(movie(100, 100, {s.finish(), place(1, 1)}, 8));
    };
    const Image at = picture(0.98);
    auto same = [&at](const Image& img) {
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (!near(img.at(x, y),
                          {std::uint8_t(at.at(x, y).r), std::uint8_t(at.at(x, y).g), std::uint8_t(at.at(x, y).b),
                           std::uint8_t(at.at(x, y).a)},
                          0))
                    return false;
        return true;
    };
    EXPECT_TRUE(same(picture(0.995)));
    EXPECT_TRUE(same(picture(1.0)));
    EXPECT_FALSE(same(picture(0.9)));
}

TEST(SwfGradient, StopsOutOfOrderOrAtOnePlace) {
    // Red at 0 and blue at 128, then green at 64 or at 128: past 128, where
    // no stop lies ahead, the last stop listed holds.
    constexpr Rgba kGreen{0, 255, 0, 255};
    for (std::uint8_t green_at : {64, 128}) {
        SCOPED_TRACE(int(green_at));
        ShapeWriter s(1, 3);
        s.styles(0,
                 s.add_fill(linear_gradient(gradient_box(50 * 20, 50 * 20, 100 * 20, 100 * 20),
                                            {{0, kRed}, {128, kBlue}, {green_at, kGreen}})),
                 0);
        s.polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}});
        Image img = draw(movie(100, 100, {s.finish(), place(1, 1)}));
        EXPECT_TRUE(pixel_is(img, 25, 50, {128, 0, 127, 255}, 10));  // still red to blue
        EXPECT_TRUE(pixel_is(img, 48, 50, kBlue, 16));
        EXPECT_TRUE(pixel_is(img, 53, 50, kGreen));
        EXPECT_TRUE(pixel_is(img, 90, 50, kGreen));
    }
}

TEST(SwfFilter, DropShadowAndGlowDrawAroundTheirObject) {
    Filter shadow;
    shadow.color = {0, 0, 0, 255};
    shadow.distance = 10;  // to the right (angle 0), unblurred
    Filter glow;
    glow.kind = Filter::Kind::glow;
    glow.color = {255, 200, 0, 255};
    glow.blur_x = glow.blur_y = 8;
    glow.strength = 2;
    for (const auto& f : {shadow, glow}) {
        Place p;
        p.depth = 1;
        p.character = 1;
        p.matrix = Matrix{};
        p.filters = {f};
        Image img = draw(movie(100, 100, {rect_shape(1, 30, 30, 50, 50, kBlue), place_object(p)}, 8));
        EXPECT_TRUE(pixel_is(img, 40, 40, kBlue));
        if (f.kind == Filter::Kind::drop_shadow) {
            EXPECT_TRUE(pixel_is(img, 55, 40, kBlack));
            EXPECT_TRUE(pixel_is(img, 25, 40, kClear));
        } else {
            Pixel near_edge = img.at(52, 40);
            EXPECT_GT(near_edge.a, 60);
            EXPECT_GT(near_edge.r, 200);
            EXPECT_TRUE(pixel_is(img, 80, 40, kClear));
        }
    }
}

}  // namespace
}  // namespace tavrin::swf::testing
