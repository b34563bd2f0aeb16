// Morph shapes: drawn at the ratio they are placed with, in shape and in
// colour, as the timeline moves the ratio; a broken one fails the load.
#include "tests/fixtures.h"

namespace tavrin::swf::testing {
namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};

// A 20x20 px red square at the top left that becomes a 40x20 px blue
// rectangle at the bottom right.
std::vector<std::uint8_t> morph_tag() {
    auto px = [](int v) { return v * 20; };
    MorphQuad start{{{{px(0), px(0)}, {px(20), px(0)}, {px(20), px(20)}, {px(0), px(20)}}}, kRed};
    MorphQuad end{{{{px(60), px(80)}, {px(100), px(80)}, {px(100), px(100)}, {px(60), px(100)}}}, kBlue};
    return define_morph_quad(1, start, end);
}

// Frame 1 places the morph at ratio 0; each later frame moves it to the next ratio.
std::vector<std::uint8_t> morph_movie(const std::vector<std::uint16_t>& ratios) {
    MovieWriter m(8, 100, 100, 12);
    m.add(morph_tag());
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        Place p;
        p.depth = 1;
        p.ratio = ratios[i];
        if (i == 0) p.character = 1;
        else p.move = true;
        m.add(place_object(p));
        m.show_frame();
    }
    return m.finish(false);
}

TEST(SwfMorph, DrawnAtTheRatioTheTimelineGivesIt) {
    struct Case {
        int frame;
        int x, y;  // a pixel inside the morph at that ratio
        Rgba color;
        int ox, oy;  // a pixel outside it
    };
    // Ratios 0, 65535/2 and 65535: the middle one lies halfway in place, size and colour.
    const Case cases[] = {
        {1, 10, 10, kRed, 70, 90},
        {2, 40, 50, {128, 0, 127, 255}, 10, 10},
        {3, 95, 90, kBlue, 40, 50},
    };
    const auto bytes = morph_movie({0, 32768, 65535});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        Image img = draw_movie(bytes, 100, 100, c.frame);
        EXPECT_TRUE(pixel_is(img, c.x, c.y, c.color, 3));
        EXPECT_TRUE(pixel_is(img, c.ox, c.oy, kClear));
    }
}

TEST(SwfMorph, ColourLevelsAreCutDown) {
    // A third of the way (ratio 21845) from red to blue: the ratio counts in
    // 65536ths and the colour drops what is past a whole level.
    Image img = draw_movie(morph_movie({0, 21845}), 100, 100, 2);
    EXPECT_TRUE(pixel_is(img, 33, 36, {170, 0, 84, 255}, 0));
}

TEST(SwfMorph, EachRatioIsDrawnAgainWhenTheTimelineComesRound) {
    // Ratios that come round again each loop, and one the timeline moves back to.
    auto p = load(morph_movie({0, 65535, 0, 65535}));
    ASSERT_TRUE(p);
    Image first(100, 100), again(100, 100);
    ASSERT_TRUE(p->advance_frame().ok());
    ASSERT_TRUE(p->advance_frame().ok());
    first.draw(*p);
    ASSERT_TRUE(p->advance_frame().ok());
    ASSERT_TRUE(p->advance_frame().ok());
    again.draw(*p);
    EXPECT_TRUE(pixel_is(first, 95, 90, kBlue));
    EXPECT_TRUE(pixel_is(again, 95, 90, kBlue));
    EXPECT_TRUE(pixel_is(again, 10, 10, kClear));
}

TEST(SwfMorph, OverItsBoundAMorphShowsTheNearestRatioItHas) {
    Limits limits;
    limits.max_morph_records = 8;  // room for one ratio besides the start
    auto p = load(morph_movie({0, 65535, 32768}), fixed_clock(0), limits);
    ASSERT_TRUE(p);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p->advance_frame().ok());
    Image img(100, 100);
    img.draw(*p);
    EXPECT_TRUE(pixel_is(img, 95, 90, kBlue));  // the end, nearer than the start
}

TEST(SwfMorph, ABrokenMorphFailsTheLoadWithItsName) {
    const auto whole = morph_tag();
    const std::size_t body_at = (whole[0] & 0x3F) == 0x3F ? 6 : 2;
    std::vector<std::uint8_t> body(whole.begin() + static_cast<std::ptrdiff_t>(body_at), whole.end());
    std::vector<std::uint8_t> end_past = body;
    // The end outline's offset (after the id and two rects of 6 and 7 bytes) pointing past the tag.
    for (std::size_t i = 15; i < 19; ++i) end_past[i] = 0xFF;
    std::vector<std::uint8_t> cut(body.begin(), body.begin() + 20);
    for (const auto& broken : {end_past, cut}) {
        auto p = Player::load_bytes(movie(100, 100, {tag(TagCode::DefineMorphShape, broken), place(1, 1)}, 8),
                                    fixed_clock(0), {});
        ASSERT_FALSE(p.ok());
        EXPECT_NE(p.error().message.find("DefineMorphShape 1"), std::string::npos) << p.error().message;
    }
}

}  // namespace
}  // namespace tavrin::swf::testing
