// Laid-out text kept between paints: what a long-lived engine draws from its
// cache must be exactly what a fresh engine draws.
#include <gtest/gtest.h>

#include <cairo.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "text_engine.h"

namespace tavrin::platform::x11::testing {
namespace {

// The opening formula as the recitation script holds it, with its marks.
const char* kFormula =
    "\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064e\u0647\u0650 "
    "\u0627\u0644\u0631\u0651\u064e\u062d\u0652\u0645\u064e\u0646\u0650 "
    "\u0627\u0644\u0631\u0651\u064e\u062d\u0650\u064a\u0645\u0650";

constexpr int kWidth = 320, kHeight = 200;

// The text drawn on white into a fresh picture, as bytes.
std::vector<unsigned char> render(TextEngine& engine, const TextBlock& text, const PixelRect& box) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    engine.draw(cr, text, box);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> out(data, data + cairo_image_surface_get_stride(s) * kHeight);
    cairo_surface_destroy(s);
    return out;
}

TextBlock block(const std::string& text, const std::string& face, float size) {
    TextBlock t;
    t.utf8 = text;
    t.font.face = face;
    t.font.size_pt = size;
    return t;
}

bool has_ink(const std::vector<unsigned char>& px) {
    for (unsigned char b : px)
        if (b != 255 && b != 0) return true;
    return false;
}

TEST(TextLayoutCache, RepaintsFromTheCacheMatchAFreshEngine) {
    TextBlock caption = block(kFormula, "Traditional Arabic", 30);
    caption.wrap = true;
    caption.align = TextAlign::Right;
    caption.color = rgb(140, 0, 0);
    const PixelRect wide{10, 10, 300, 180}, narrow{10, 10, 150, 180};

    struct Case {
        const char* what;
        TextBlock text;
        PixelRect box;
        bool new_layout;  // whether the long-lived engine has to shape it
    };
    std::vector<Case> cases;
    cases.push_back({"first paint", caption, wide, true});
    cases.push_back({"the same again", caption, wide, false});
    TextBlock other = caption;
    other.color = rgb(0, 0, 200);
    other.align = TextAlign::Center;
    cases.push_back({"another colour and alignment", other, wide, false});
    other.align = TextAlign::Left;
    cases.push_back({"left-aligned", other, wide, false});
    cases.push_back({"a narrower box wraps differently", caption, narrow, true});
    other = caption;
    other.font.bold = true;
    cases.push_back({"bold", other, wide, true});
    other = caption;
    other.font.underline = true;
    cases.push_back({"underlined", other, wide, true});
    other.color = rgb(0, 120, 0);
    cases.push_back({"underlined in another colour", other, wide, false});
    other = caption;
    other.font.size_pt = 30.5f;
    cases.push_back({"another size", other, wide, true});
    other = caption;
    other.wrap = false;
    cases.push_back({"unwrapped", other, wide, true});
    cases.push_back({"wrapped again", caption, wide, false});
    // A short line drawn again and again, moving as the ticker does.
    TextBlock line = block("Tavrin Screen Saver - free software, 2026", "DejaVu Sans", 10);
    line.color = rgb(200, 160, 0);
    cases.push_back({"a line", line, {3, 40, 280, 20}, true});
    cases.push_back({"the line again", line, {3, 40, 280, 20}, false});
    cases.push_back({"the line moved", line, {1, 41, 280, 20}, false});
    line.color = rgb(0, 90, 255);
    cases.push_back({"the line moved in another colour", line, {-5, 41, 280, 20}, false});

    TextEngine kept;
    for (const Case& c : cases) {
        const std::size_t made = kept.layouts_made();
        auto cached = render(kept, c.text, c.box);
        EXPECT_EQ(kept.layouts_made() - made, c.new_layout ? 1u : 0u) << c.what;
        TextEngine fresh;
        auto expected = render(fresh, c.text, c.box);
        EXPECT_TRUE(has_ink(expected)) << c.what;
        EXPECT_TRUE(cached == expected) << c.what;
    }
}

TEST(TextLayoutCache, MeasuringAndDrawingShareLayouts) {
    TextEngine engine;
    TextBlock label = block("the quick brown fox jumps over the lazy dog", "DejaVu Sans", 12);
    label.wrap = true;
    const PixelSize size = engine.measure(label, 120);
    EXPECT_EQ(engine.layouts_made(), 1u);
    auto drawn = render(engine, label, {0, 0, 120, 150});
    EXPECT_EQ(engine.layouts_made(), 1u);
    EXPECT_EQ(engine.measure(label, 120), size);
    EXPECT_EQ(engine.layouts_made(), 1u);
    TextEngine fresh;
    EXPECT_TRUE(drawn == render(fresh, label, {0, 0, 120, 150}));
    // Measured unwrapped it is another layout, one line long.
    EXPECT_GT(engine.measure(label, 0).w, size.w);
    EXPECT_EQ(engine.layouts_made(), 2u);
}

TEST(TextLayoutCache, TextInUseStaysWhileOthersComeAndGo) {
    TextEngine engine;
    const TextBlock ticker = block("credit line", "DejaVu Sans", 10);
    engine.measure(ticker, 0);
    for (int i = 0; i < 100; ++i) {
        engine.measure(block("caption " + std::to_string(i), "DejaVu Sans", 10), 0);
        if (i % 4 == 0) engine.measure(ticker, 0);
    }
    EXPECT_EQ(engine.layouts_made(), 101u);
    // The cache is bounded: the first caption, long unused, was let go.
    engine.measure(block("caption 0", "DejaVu Sans", 10), 0);
    EXPECT_EQ(engine.layouts_made(), 102u);
    engine.measure(block("caption 99", "DejaVu Sans", 10), 0);
    EXPECT_EQ(engine.layouts_made(), 102u);
}

// Text readied ahead draws as a fresh engine draws it, without being shaped
// again and without keeping anything new: its glyphs were rendered and kept
// when it was readied.
TEST(TextLayoutCache, PreparedTextDrawsWithoutShapingOrNewGlyphs) {
    const PixelRect box{5, 5, 300, 190};
    auto caption = [&](float size) {
        TextBlock t = block(std::string(kFormula) + " " + kFormula, "Traditional Arabic", size);
        t.wrap = true;
        t.align = TextAlign::Center;
        return t;
    };
    TextEngine warm;  // whatever cairo and pango set up on their first draw
    render(warm, caption(12), box);
    // Each engine draws at a size of its own: glyphs are kept per font and size.
    auto kept_by_drawing = [&](TextEngine& e, const TextBlock& t) {
        const std::size_t before = mallinfo2().uordblks;
        render(e, t, box);
        return static_cast<long>(mallinfo2().uordblks) - static_cast<long>(before);
    };
    TextEngine plain;
    const long plain_kept = kept_by_drawing(plain, caption(40));
    TextEngine ready;
    ready.prepare(caption(41), box.w);
    EXPECT_EQ(ready.layouts_made(), 1u);
    const long ready_kept = kept_by_drawing(ready, caption(41));
    EXPECT_EQ(ready.layouts_made(), 1u);
    TextEngine fresh;
    const auto expected = render(fresh, caption(41), box);
    EXPECT_TRUE(has_ink(expected));
    EXPECT_TRUE(render(ready, caption(41), box) == expected);
    // An allocator that keeps no figures (a sanitizer's) says nothing here.
    if (plain_kept > 0) {
        EXPECT_GT(plain_kept, 8 * 1024);
        EXPECT_LT(ready_kept, plain_kept / 8) << plain_kept;
    }
}

}  // namespace
}  // namespace tavrin::platform::x11::testing
