// Texts: glyphs of embedded fonts where the layout puts them, text fields
// that follow their variable or their `text` member, device fonts drawn
// rather than dropped, and broken fonts and fields with a defined outcome.
#include <algorithm>
#include <functional>

#include "tests/fixtures.h"
#include "tools/feature_movies.h"
#include "tools/media_writer.h"

namespace tavrin::swf::testing {
namespace {

constexpr Rgba kRed{200, 30, 30, 255};
constexpr Rgba kClear{0, 0, 0, 0};

// Columns of a 200 x 100 picture that hold ink in the row `y`.
std::pair<int, int> ink_span(const Image& img, int y, int width = 200) {
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x)
        if (img.at(x, y).a > 128) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

// The segment font's "1" is its right-hand pair of segments, x 400..500 of
// 1024, from the baseline up to 800.
TEST(SwfText, StaticTextPlacesGlyphs) {
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        TextRecord r;
        r.font_id = 10;
        r.color = kRed;
        r.x = 20 * 20;
        r.y = 80 * 20;
        r.height = 1024;  // 51.2 px: the EM square in pixels is 51.2
        r.glyphs = {{1, 600}, {1, 600}};
        auto bytes =
            movie(200, 100, {segment_font(10, version), define_text(20, {0, 4000, 0, 2000}, {}, {r}), place(1, 20)}, 8);
        auto p = load(bytes);
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->advance_frame().ok());
        Image img(200, 100);
        img.draw(*p);
        // Ink of "11": [20+20, 20+25) and [50+20, 50+25) px; the baseline at 80.
        EXPECT_TRUE(pixel_is(img, 42, 60, kRed));
        EXPECT_TRUE(pixel_is(img, 72, 60, kRed));
        EXPECT_TRUE(pixel_is(img, 30, 60, kClear));
        EXPECT_TRUE(pixel_is(img, 42, 85, kClear));  // below the baseline
        EXPECT_TRUE(pixel_is(img, 42, 25, kClear));  // above the glyph's top (80 - 40)
    }
}

// The font, a field (id 30, bound to "v", text "1") and its placement as
// "field".
std::vector<std::vector<std::uint8_t>> field_tags(Align align, const std::function<void(EditText&)>& adjust = {}) {
    EditText t;
    t.id = 30;
    t.bounds = {0, 4000, 0, 2000};
    t.font_id = 10;
    t.height = 1024;
    t.color = kRed;
    t.align = align;
    t.use_outlines = true;
    t.variable = "v";
    t.text = "1";
    if (adjust) adjust(t);
    std::vector<std::vector<std::uint8_t>> tags{segment_font(10, 2), define_edit_text(t)};
    Place p;
    p.depth = 1;
    p.character = 30;
    p.name = "field";
    p.matrix = Matrix{};
    tags.push_back(place_object(p));
    return tags;
}

std::vector<std::uint8_t> field_movie(Align align, const std::vector<std::vector<std::uint8_t>>& extra = {},
                                      const std::function<void(EditText&)>& adjust = {}) {
    auto tags = field_tags(align, adjust);
    tags.insert(tags.end(), extra.begin(), extra.end());
    return movie(200, 100, tags, 8);
}

TEST(SwfText, FieldsAlignTheirLines) {
    // The box is 200 px wide with a 2 px gutter; "1" is 30 px wide with its
    // ink from 20 to 25 px of it. The first line's indent (twips) adds to the
    // left margin, but a negative one never takes it past the gutter.
    struct Case {
        Align align;
        int ink_left;
        double left_margin = 0, indent = 0;
    } cases[] = {{Align::left, 2 + 20},
                 {Align::center, 100 - 15 + 20},
                 {Align::right, 198 - 30 + 20},
                 {Align::left, 2 + 2 + 20, 0, 40},
                 {Align::left, 2 + 8 - 4 + 20, 160, -80},
                 {Align::left, 2 + 20, 0, -200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align) * 1000 + c.indent);
        auto p = load(field_movie(c.align, {}, [&](EditText& t) {
            t.left_margin = c.left_margin;
            t.indent = c.indent;
        }));
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->advance_frame().ok());
        Image img(200, 100);
        img.draw(*p);
        auto [first, last] = ink_span(img, 30);
        EXPECT_NEAR(first, c.ink_left, 1);
        EXPECT_NEAR(last, c.ink_left + 4, 1);
    }
}

// Where the ink of the last glyph on the first line ends, and what the
// field's box shows: kerning only when the HTML asks for it (the font
// kerns "11" by -250 of 1024), justified lines that wrapped widen their
// spaces (a space is 30 px), a line wider than the box starts at its left
// and is cut 2 px inside its right edge (146 px wide, so that the fifth
// "1" is cut through its ink, 142 to 146 px).
TEST(SwfText, FieldsKernJustifyAndClipTheirLines) {
    struct Case {
        const char* name;
        Align align;
        const char* text;
        bool html, wrap;
        int ink_first, ink_last;
        int box_px = 200;
    } cases[] = {
        {"plain pair", Align::left, "11", false, false, 22, 56},
        {"kerned pair", Align::left, "<font kerning=\"1\">11</font>", true, false, 22, 44},
        {"kerning off", Align::left, "<font kerning=\"0\">11</font>", true, false, 22, 56},
        {"left wrapped", Align::left, "1 1 1 1 1", false, true, 22, 146},
        {"justified", Align::justify, "1 1 1 1 1", false, true, 22, 192},
        {"overflow right", Align::right, "1111111", false, false, 22, 143, 146},
        {"overflow centre", Align::center, "1111111", false, false, 22, 143, 146},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = load(field_movie(c.align, {}, [&](EditText& t) {
            t.text = c.text;
            t.bounds.x_max = c.box_px * 20;
            t.html = c.html;
            t.word_wrap = t.multiline = c.wrap;
        }));
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->advance_frame().ok());
        Image img(200, 100);
        img.draw(*p);
        auto [first, last] = ink_span(img, 30);
        EXPECT_NEAR(first, c.ink_first, 1);
        EXPECT_NEAR(last, c.ink_last, 1);
    }
}

TEST(SwfText, BorderedFieldsHaveAWhiteBoxAndABlackHairline) {
    auto p = load(field_movie(Align::left, {}, [](EditText& t) {
        t.bounds = {200, 3000, 200, 1800};  // 10..150 x 10..90 px
        t.border = true;
    }));
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->advance_frame().ok());
    Image img(200, 100);
    img.draw(*p);
    EXPECT_TRUE(pixel_is(img, 10, 50, {0, 0, 0, 255}));   // left edge
    EXPECT_TRUE(pixel_is(img, 150, 50, {0, 0, 0, 255}));  // right edge, the pixel past the box
    EXPECT_TRUE(pixel_is(img, 80, 10, {0, 0, 0, 255}));   // top edge
    EXPECT_TRUE(pixel_is(img, 80, 85, {255, 255, 255, 255}));
    EXPECT_TRUE(pixel_is(img, 9, 50, kClear));
    EXPECT_TRUE(pixel_is(img, 151, 50, kClear));
    EXPECT_TRUE(pixel_is(img, 150, 90, kClear));  // the far corner stays bare

    // A box half a pixel off the grid still has sharp one-pixel edges: its
    // corner rounds (half to even) to 10 px, its size stays 140 px.
    auto q = load(field_movie(Align::left, {}, [](EditText& t) {
        t.bounds = {210, 3010, 210, 1810};
        t.border = true;
    }));
    ASSERT_TRUE(q);
    ASSERT_TRUE(q->advance_frame().ok());
    Image half(200, 100);
    half.draw(*q);
    EXPECT_TRUE(pixel_is(half, 10, 50, {0, 0, 0, 255}));
    EXPECT_TRUE(pixel_is(half, 11, 50, {255, 255, 255, 255}));
    EXPECT_TRUE(pixel_is(half, 150, 50, {0, 0, 0, 255}));
    EXPECT_TRUE(pixel_is(half, 80, 90, {0, 0, 0, 255}));
}

TEST(SwfText, FieldsFollowTheirVariableAndTextMember) {
    // Frame 1 leaves the variable unset, frame 2 sets it, frame 3 sets the
    // field's text (which sets the variable too), frame 4 changes nothing.
    ActionWriter set_var, set_text, stop;
    set_var.push({"v", "11"}).op(op::SetVariable);
    set_text.push({"field"}).op(op::GetVariable).push({"text", "111"}).op(op::SetMember);
    stop.op(op::Stop);
    MovieWriter m(8, 200, 100, 12);
    for (const auto& tag : field_tags(Align::left)) m.add(tag);
    m.show_frame();
    m.add(do_action(set_var.bytes()));
    m.show_frame();
    m.add(do_action(set_text.bytes()));
    m.show_frame();
    m.add(do_action(stop.bytes()));
    m.show_frame();
    auto player = load(m.finish(false));
    ASSERT_TRUE(player);
    auto ink_width = [&] {
        Image img(200, 100);
        img.draw(*player);
        auto [first, last] = ink_span(img, 30);
        return first < 0 ? 0 : last - first + 1;
    };
    struct Step {
        bool changed;
        int width;  // "1": 5 px of ink; each more "1" adds 30
    } steps[] = {{true, 5}, {true, 35}, {true, 65}, {false, 65}};
    for (const auto& s : steps) {
        auto r = player->advance_frame();
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value(), s.changed);
        EXPECT_NEAR(ink_width(), s.width, 1);
    }
}

TEST(SwfText, DeviceFontsAreDrawn) {
    // A font without glyphs, and a field that does not ask for outlines.
    FontWriter sans(10, "_sans");
    EditText t;
    t.id = 30;
    t.bounds = {0, 4000, 0, 2000};
    t.font_id = 10;
    t.height = 600;
    t.color = kRed;
    t.text = "Tavrin";
    auto p = load(movie(200, 100, {sans.define_font2(2), define_edit_text(t), place(1, 30)}, 8));
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->advance_frame().ok());
    Image img(200, 100);
    img.draw(*p);
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) inked += img.at(x, y).a > 128 && img.at(x, y).r > 150;
    EXPECT_GT(inked, 50);
}

// Device text wraps on an estimate of its width (0.56 of the size a
// letter); "ii" takes far less than that in any sans face, so a wrapped
// justified line is stretched to the box's right edge, less its gutter,
// and a left-aligned one stops well short of it.
TEST(SwfText, DeviceTextJustifiesWrappedLines) {
    for (Align align : {Align::left, Align::justify}) {
        SCOPED_TRACE(static_cast<int>(align));
        auto p = load(field_movie(align, {}, [](EditText& t) {
            t.use_outlines = false;
            t.height = 400;  // 20 px
            t.text = "ii ii ii ii ii ii ii ii ii ii ii ii";
            t.word_wrap = t.multiline = true;
        }));
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->advance_frame().ok());
        Image img(200, 100);
        img.draw(*p);
        int last = -1;
        for (int y = 0; y < 24; ++y) last = std::max(last, ink_span(img, y).second);
        if (align == Align::justify) EXPECT_GT(last, 185);
        else EXPECT_LT(last, 160);
        EXPECT_LT(last, 198);
    }
}

TEST(SwfText, BrokenFontsAndFieldsHaveADefinedOutcome) {
    auto huge = [](double height, Rect bounds, double leading) {
        EditText t;
        t.id = 30;
        t.bounds = bounds;
        t.font_id = 10;
        t.height = height;
        t.leading = leading;
        t.use_outlines = true;
        t.word_wrap = true;
        t.text = std::string(5000, '1') + "\n" + std::string(100, ':');
        return define_edit_text(t);
    };
    BitWriter no_glyphs;  // DefineFont with an empty offset table
    no_glyphs.u16(10);
    BitWriter bad_offsets;  // DefineFont2 whose offsets point past its end
    bad_offsets.u16(10);
    bad_offsets.bytes({0x0C, 0, 0, 1, 0, 0x40, 0, 0x40, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint8_t>> tags;
    } cases[] = {
        {"font with no glyphs", {tag(TagCode::DefineFont, no_glyphs.take()), huge(400, {0, 4000, 0, 2000}, 0)}},
        {"font with bad offsets", {tag(TagCode::DefineFont2, bad_offsets.take()), huge(400, {0, 4000, 0, 2000}, 0)}},
        {"huge text size", {segment_font(10, 2), huge(65535, {0, 4000, 0, 2000}, 0)}},
        {"inverted box, negative leading", {segment_font(10, 2), huge(400, {4000, 0, 2000, 0}, -30000)}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.tags.push_back(rect_shape(2, 150, 80, 160, 90, {0, 0, 255, 255}));
        c.tags.push_back(place(1, 30));
        c.tags.push_back(place(2, 2));
        auto p = load(movie(200, 100, c.tags, 8));
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->advance_frame().ok());
        Image img(200, 100);
        img.draw(*p);
        EXPECT_TRUE(pixel_is(img, 155, 85, {0, 0, 255, 255}));
    }
}

}  // namespace
}  // namespace tavrin::swf::testing
