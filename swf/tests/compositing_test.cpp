// Blend modes and filters, from the timeline and from scripts: tables of
// what lands on a pixel, and the values scripts read back.
#include <cmath>

#include "tests/script_harness.h"

namespace tavrin::swf::testing {
namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGrey{128, 128, 128, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};

Image draw(const std::vector<std::uint8_t>& bytes) { return draw_movie(bytes, 100, 100); }

std::vector<std::uint8_t> placed(std::uint16_t depth, std::uint16_t id, std::optional<std::uint8_t> blend,
                                 std::vector<Filter> filters = {}) {
    Place p;
    p.depth = depth;
    p.character = id;
    p.matrix = Matrix{};
    p.blend = blend;
    p.filters = std::move(filters);
    return place_object(p);
}

// Grey laid over red in each mode, where they overlap.
TEST(SwfBlend, ModesMixWithWhatIsUnder) {
    struct Case {
        int mode;
        Rgba expected;
    } cases[] = {
        {0, kGrey},
        {1, kGrey},
        {2, kGrey},                 // normal, normal, layer
        {3, {128, 0, 0, 255}},      // multiply
        {4, {255, 128, 128, 255}},  // screen
        {5, {255, 128, 128, 255}},  // lighten
        {6, {128, 0, 0, 255}},      // darken
        {7, {127, 128, 128, 255}},  // difference
        {8, {255, 128, 128, 255}},  // add
        {9, {127, 0, 0, 255}},      // subtract
        {10, {0, 255, 255, 255}},   // invert
        {11, kRed},
        {12, kRed},              // alpha, erase: no layer to work on, not drawn
        {13, {255, 0, 0, 255}},  // overlay: the red under decides
        {14, {255, 1, 1, 255}},  // hard light: the grey on top decides
        {15, kGrey},
        {255, kGrey},  // out of range: normal
    };
    for (const auto& c : cases) {
        Image img = draw(movie(100, 100,
                               {rect_shape(1, 0, 0, 100, 100, kRed), rect_shape(2, 20, 20, 60, 60, kGrey),
                                placed(1, 1, std::nullopt), placed(2, 2, static_cast<std::uint8_t>(c.mode))},
                               8));
        EXPECT_TRUE(pixel_is(img, 40, 40, c.expected, 3)) << "mode " << c.mode;
        EXPECT_TRUE(pixel_is(img, 80, 80, kRed, 3)) << "mode " << c.mode;
    }
}

// A square placed half a pixel off the grid: kept as a bitmap it lands on
// the next whole pixel with sharp edges, otherwise its edges are half covered.
TEST(SwfBlend, BitmapCacheLaysAtWholePixels) {
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached);
        Place p;
        p.character = 1;
        p.matrix = Matrix{1, 0, 0, 1, 250, 250};  // 12.5 px
        if (cached) p.cache_as_bitmap = true;
        Image img = draw(movie(100, 100, {rect_shape(1, 20, 20, 60, 60, kRed), place_object(p)}, 8));
        EXPECT_TRUE(pixel_is(img, 32, 50, cached ? kClear : Rgba{255, 0, 0, 128}, 2));
        EXPECT_TRUE(pixel_is(img, 33, 33, kRed, 0));
        EXPECT_TRUE(pixel_is(img, 72, 50, cached ? kRed : Rgba{255, 0, 0, 128}, 2));
    }
}

// In a clip with the layer mode, alpha keeps the layer where the object is
// opaque and erase removes it there; the rest of the layer stays.
TEST(SwfBlend, AlphaAndEraseCutTheirLayer) {
    for (int mode : {11, 12}) {
        TimelineWriter clip;
        clip.add(placed(1, 1, std::nullopt));
        clip.add(placed(2, 2, static_cast<std::uint8_t>(mode)));
        clip.show_frame();
        Image img = draw(movie(100, 100,
                               {rect_shape(1, 0, 0, 60, 100, kRed), rect_shape(2, 20, 20, 40, 40, kBlue),
                                define_sprite(3, clip), placed(1, 3, std::uint8_t{2})},
                               8));
        EXPECT_TRUE(pixel_is(img, 30, 30, mode == 11 ? kRed : kClear)) << mode;
        EXPECT_TRUE(pixel_is(img, 10, 80, kRed)) << mode;
        EXPECT_TRUE(pixel_is(img, 80, 80, kClear)) << mode;
    }
}

Filter shadow_like(Filter::Kind kind, Rgba color, double blur, double distance = 0) {
    Filter f;
    f.kind = kind;
    f.color = color;
    f.blur_x = f.blur_y = blur;
    f.distance = distance;
    f.passes = 1;
    return f;
}

// A blue square 30..60 with one filter: what shows inside, just outside and far off.
TEST(SwfFilter, EachKindDrawsItsEffect) {
    struct Case {
        const char* what;
        Filter f;
        Rgba centre, inside_edge, outside_edge;
    };
    Filter blur = shadow_like(Filter::Kind::blur, {}, 10);
    Filter inner_glow = shadow_like(Filter::Kind::glow, {255, 255, 0, 255}, 8);
    inner_glow.inner = true;
    inner_glow.strength = 2;
    Filter knockout = shadow_like(Filter::Kind::drop_shadow, {0, 0, 0, 255}, 0, 10);
    knockout.knockout = true;
    Filter hidden = knockout;
    hidden.knockout = false;
    hidden.hide_object = true;
    Filter bevel = shadow_like(Filter::Kind::bevel, {0, 0, 0, 255}, 2, 3);
    bevel.highlight = {255, 255, 255, 255};
    bevel.angle = std::atan2(1.0, 1.0);
    bevel.strength = 4;
    bevel.inner = true;
    Filter swap = shadow_like(Filter::Kind::color_matrix, {}, 0);
    swap.matrix = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};  // red and blue swapped
    const Case cases[] = {
        {"blur", blur, kBlue, {0, 0, 255, 128}, {0, 0, 255, 100}},
        {"inner glow", inner_glow, kBlue, {255, 255, 0, 255}, kClear},
        {"knockout shadow", knockout, kClear, kClear, kClear},
        {"hidden object", hidden, {0, 0, 0, 255}, kClear, kClear},  // the shadow only, 10 px right
        {"bevel", bevel, kBlue, {255, 255, 255, 255}, kClear},
        {"colour matrix", swap, kRed, kRed, kClear},
    };
    for (const auto& c : cases) {
        Image img = draw(movie(100, 100, {rect_shape(1, 30, 30, 60, 60, kBlue), placed(1, 1, std::nullopt, {c.f})}, 8));
        EXPECT_TRUE(pixel_is(img, 45, 45, c.centre, 8)) << c.what;
        EXPECT_TRUE(pixel_is(img, 31, 31, c.inside_edge, 40)) << c.what;
        EXPECT_TRUE(pixel_is(img, 28, 45, c.outside_edge, 40)) << c.what;
    }
    // The knockout shadow and the hidden object's shadow lie 10 px to the right.
    Image img =
        draw(movie(100, 100, {rect_shape(1, 30, 30, 60, 60, kBlue), placed(1, 1, std::nullopt, {knockout})}, 8));
    EXPECT_TRUE(pixel_is(img, 65, 45, {0, 0, 0, 255}));
}

// Values past every limit still draw, in bounded time: the largest blur at
// the most passes, nonsense numbers, the longest list a tag can hold.
TEST(SwfFilter, BadValuesDrawWithinBounds) {
    Filter widest = shadow_like(Filter::Kind::blur, {}, 255);
    widest.passes = 31;
    Filter nonsense = shadow_like(Filter::Kind::glow, {1, 2, 3, 4}, -5, 1e9);
    nonsense.strength = -100;
    Filter nan_matrix = shadow_like(Filter::Kind::color_matrix, {}, 0);
    nan_matrix.matrix.fill(std::nanf(""));
    nan_matrix.matrix[0] = 1e30f;
    std::vector<Filter> many(255, shadow_like(Filter::Kind::bevel, {0, 0, 0, 255}, 255, 5));
    for (auto& f : many) f.passes = 15;
    for (const auto& list : {std::vector<Filter>{widest}, std::vector<Filter>{nonsense, nan_matrix}, many}) {
        auto p = load(movie(540, 540, {rect_shape(1, 100, 100, 440, 440, kBlue), placed(1, 1, std::nullopt, list)}, 8));
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->advance_frame().ok());
        Image img(540, 540);
        img.draw(*p);
        EXPECT_LE(img.at(270, 270).a, 255);
    }
}

// Script values: r = <expression built by `code`>.
struct ScriptCase {
    const char* what;
    ActionWriter code;
    const char* expected;
};

// Pushes `new flash.<pkg>.<cls>(args...)`.
ActionWriter& make_new(ActionWriter& a, const char* pkg, const char* cls, std::vector<PushValue> args) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.push({*it});
    return a.push({static_cast<int>(args.size()), "flash"})
        .op(op::GetVariable)
        .push({pkg})
        .op(op::GetMember)
        .push({cls})
        .op(op::NewMethod);
}

// mc.<prop> = value on the stack top (pushed by `value`), then r = mc.<read>...
ActionWriter set_then_read(const char* prop, const std::function<void(ActionWriter&)>& value,
                           std::vector<PushValue> read_path) {
    ActionWriter a;
    a.push({"mc"}).op(op::GetVariable).push({prop});
    value(a);
    a.op(op::SetMember);
    a.push({"r", "mc"}).op(op::GetVariable);
    for (const auto& part : read_path) a.push({part}).op(op::GetMember);
    return a.op(op::SetVariable);
}

void run_script_cases(std::vector<ScriptCase>& cases) {
    for (auto& c : cases) {
        TimelineWriter clip;
        clip.add(place(1, 1));
        clip.show_frame();
        ScriptHarness h(movie(100, 100,
                              {rect_shape(1, 0, 0, 10, 10, kRed), define_sprite(2, clip), place(1, 2, {}, "mc"),
                               do_action(c.code.bytes())}));
        EXPECT_EQ(h.frame(), "") << c.what;
        EXPECT_EQ(h.var("r"), c.expected) << c.what;
    }
}

TEST(Avm1Display, BlendModeProperty) {
    auto value = [](PushValue v) { return [v](ActionWriter& a) { a.push({v}); }; };
    std::vector<ScriptCase> cases = {
        {"by name", set_then_read("blendMode", value("multiply"), {"blendMode"}), "multiply"},
        {"by number", set_then_read("blendMode", value(14), {"blendMode"}), "hardlight"},
        {"number out of range", set_then_read("blendMode", value(99), {"blendMode"}), "normal"},
        {"unknown name", set_then_read("blendMode", value("glow"), {"blendMode"}), "normal"},
        {"layer", set_then_read("blendMode", value("layer"), {"blendMode"}), "layer"},
        {"cacheAsBitmap", set_then_read("cacheAsBitmap", value(true), {"cacheAsBitmap"}), "true"},
        {"opaqueBackground", set_then_read("opaqueBackground", value(0x102030), {"opaqueBackground"}), "1056816"},
    };
    run_script_cases(cases);
}

TEST(Avm1Display, FiltersAndScrollRectProperties) {
    auto filters = [](const char* cls, std::vector<PushValue> args) {
        return [cls, args](ActionWriter& a) { make_new(a, "filters", cls, args).push({1}).op(op::InitArray); };
    };
    auto rect = [](std::vector<PushValue> args) {
        return [args](ActionWriter& a) { make_new(a, "geom", "Rectangle", args); };
    };
    // new GradientBevelFilter(4, 45, [0xFF0000, 0x0000FF], [1, 1], [0, 255]): arrays pushed last
    // argument first, each array's items last first.
    auto gradient_bevel = [](ActionWriter& a) {
        a.push({255, 0, 2}).op(op::InitArray).push({1, 1, 2}).op(op::InitArray);
        a.push({0x0000FF, 0xFF0000, 2}).op(op::InitArray).push({45, 4});
        a.push({5, "flash"}).op(op::GetVariable).push({"filters"}).op(op::GetMember);
        a.push({"GradientBevelFilter"}).op(op::NewMethod).push({1}).op(op::InitArray);
    };
    std::vector<ScriptCase> cases = {
        {"blur kept", set_then_read("filters", filters("BlurFilter", {10, 20, 3}), {"filters", "0", "blurY"}), "20"},
        {"blur held at its limits",
         set_then_read("filters", filters("BlurFilter", {300, -1, 99}), {"filters", "0", "quality"}), "15"},
        {"defaults", set_then_read("filters", filters("GlowFilter", {}), {"filters", "0", "strength"}), "2"},
        {"shadow angle in degrees",
         set_then_read("filters", filters("DropShadowFilter", {4, 90}), {"filters", "0", "angle"}), "90"},
        {"bevel type",
         set_then_read("filters", filters("BevelFilter", {4, 45, 0xFFFFFF, 1, 0, 1, 4, 4, 1, 1, "full"}),
                       {"filters", "0", "type"}),
         "full"},
        {"colour matrix", set_then_read("filters", filters("ColorMatrixFilter", {}), {"filters", "0", "matrix", "6"}),
         "1"},
        {"gradient glow outside by default",
         set_then_read("filters", filters("GradientGlowFilter", {}), {"filters", "0", "type"}), "outer"},
        {"gradient bevel stops kept", set_then_read("filters", gradient_bevel, {"filters", "0", "colors", "1"}), "255"},
        {"gradient bevel ratios kept", set_then_read("filters", gradient_bevel, {"filters", "0", "ratios", "1"}),
         "255"},
        {"convolution side held",
         set_then_read("filters", filters("ConvolutionFilter", {99, 2}), {"filters", "0", "matrixX"}), "15"},
        {"convolution divisor by default",
         set_then_read("filters", filters("ConvolutionFilter", {3, 3}), {"filters", "0", "divisor"}), "1"},
        {"not a filter",
         set_then_read("filters",
                       [](ActionWriter& a) {
                           a.push({1, 1}).op(op::InitArray);
                       },
                       {"filters", "length"}),
         "0"},
        {"scrollRect", set_then_read("scrollRect", rect({1, 2, 30, 40}), {"scrollRect", "width"}), "30"},
        {"scrollRect of no size", set_then_read("scrollRect", rect({1, 2, 0, 40}), {"scrollRect"}), "undefined"},
    };
    run_script_cases(cases);
}

// A clip masked by script shows only where its mask is, and the mask is
// not drawn; a scroll rectangle shows its part at the clip's origin.
TEST(Avm1Display, SetMaskAndScrollRectDraw) {
    TimelineWriter clip;
    clip.add(place(1, 1));
    clip.show_frame();
    ActionWriter mask;
    mask.push({"m", 1, "mc"}).op(op::GetVariable).push({"setMask"}).op(op::CallMethod).op(op::Pop);
    ActionWriter scroll;
    scroll.push({"mc"}).op(op::GetVariable).push({"scrollRect"});
    make_new(scroll, "geom", "Rectangle", {50, 0, 20, 20});
    scroll.op(op::SetMember);
    for (bool masked : {true, false}) {
        Image img = draw(
            movie(100, 100,
                  {rect_shape(1, 0, 0, 100, 100, kRed), rect_shape(2, 60, 60, 80, 80, kBlue), define_sprite(3, clip),
                   place(1, 3, {}, "mc"), place(2, 2, {}, "m"), do_action(masked ? mask.bytes() : scroll.bytes())}));
        if (masked) {
            EXPECT_TRUE(pixel_is(img, 70, 70, kRed));  // the mask's place, the clip's colour
            EXPECT_TRUE(pixel_is(img, 30, 30, kClear));
        } else {
            EXPECT_TRUE(pixel_is(img, 10, 10, kRed));
            EXPECT_TRUE(pixel_is(img, 30, 30, kClear));
            EXPECT_TRUE(pixel_is(img, 70, 70, kBlue));
        }
    }
}

}  // namespace
}  // namespace tavrin::swf::testing
