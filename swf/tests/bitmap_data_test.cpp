// BitmapData by script: sizes refused, rectangles and points cut to the
// canvas, pixels read back as scripts see them, and a shown bitmap
// redrawn when its pixels change.
#include <functional>

#include "display/bitmap_canvas.h"
#include "tests/script_harness.h"

namespace tavrin::swf::testing {
namespace {

// Pushes the arguments last first; one named "@x" is the variable x.
void push_args(ActionWriter& a, const std::vector<PushValue>& args) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        const auto* s = std::get_if<const char*>(&*it);
        if (s && (*s)[0] == '@') a.push({std::string(*s + 1)}).op(op::GetVariable);
        else a.push({*it});
    }
}

// Leaves `new flash.<pkg>.<cls>(args...)` on the stack.
void make(ActionWriter& a, const char* pkg, const char* cls, std::vector<PushValue> args) {
    push_args(a, args);
    a.push({static_cast<int>(args.size()), "flash"}).op(op::GetVariable).push({pkg}).op(op::GetMember);
    a.push({cls}).op(op::NewMethod);
}

// var = new flash.<pkg>.<cls>(args...)
ActionWriter& let(ActionWriter& a, const char* var, const char* pkg, const char* cls, std::vector<PushValue> args) {
    a.push({var});
    make(a, pkg, cls, std::move(args));
    return a.op(op::SetVariable);
}

// self.name(args...); the result goes to `r` when `keep`.
ActionWriter& call(ActionWriter& a, const char* self, const char* name, std::vector<PushValue> args,
                   bool keep = false) {
    if (keep) a.push({"r"});
    push_args(a, args);
    a.push({static_cast<int>(args.size()), self}).op(op::GetVariable).push({name}).op(op::CallMethod);
    return keep ? a.op(op::SetVariable) : a.op(op::Pop);
}

struct Case {
    const char* what;
    ActionWriter code;  // leaves its answer in r
    const char* expected;
};

std::string run(const ActionWriter& code) {
    ScriptHarness h(script_movie(code));
    const std::string err = h.frame();
    return err.empty() ? h.var("r") : "error: " + err;
}

ActionWriter bitmap(int w, int h, bool transparent, double color) {
    ActionWriter a;
    let(a, "b", "display", "BitmapData", {w, h, transparent, color});
    let(a, "r0", "geom", "Rectangle", {0, 0, 1, 1});  // used by some cases
    return a;
}

// r = b.getPixel32(x, y)
ActionWriter& pixel(ActionWriter& a, int x, int y) {
    a.push({"r"});
    a.push({y, x, 2, "b"}).op(op::GetVariable).push({"getPixel32"}).op(op::CallMethod);
    return a.op(op::SetVariable);
}

// r = b.getPixel(x1, y1) + "/" + b.getPixel(x2, y2)
ActionWriter& two_pixels(ActionWriter& a, int x1, int y1, int x2, int y2) {
    a.push({"r"});
    a.push({y1, x1, 2, "b"}).op(op::GetVariable).push({"getPixel"}).op(op::CallMethod);
    a.push({"/"}).op(op::Add2);
    a.push({y2, x2, 2, "b"}).op(op::GetVariable).push({"getPixel"}).op(op::CallMethod);
    return a.op(op::Add2).op(op::SetVariable);
}

TEST(SwfBitmapData, SizesAndPixelsAsScriptsSeeThem) {
    std::vector<Case> cases;
    auto add = [&](const char* what, ActionWriter a, const char* expected) {
        cases.push_back({what, std::move(a), expected});
    };
    {
        ActionWriter a = bitmap(8191, 8191, true, 0);
        a.push({"r", "b"}).op(op::GetVariable).push({"width"}).op(op::GetMember).op(op::SetVariable);
        call(a, "b", "setPixel32", {0, 0, -1});
        add("8191 a side is refused", std::move(a), "-1");
    }
    {
        ActionWriter a = bitmap(0, 0, true, 0);
        pixel(a, 0, 0);
        add("0x0 is refused; its pixels read -1", std::move(a), "-1");
    }
    {
        ActionWriter a = bitmap(2, 2, false, double(0x12345678));
        pixel(a, 1, 1);
        add("an opaque bitmap keeps alpha 255", std::move(a), "-13347208");  // 0xFF345678
    }
    {
        ActionWriter a = bitmap(2, 2, true, double(0x00FFFFFF));
        call(a, "b", "setPixel", {0, 0, double(0x336699)});
        pixel(a, 0, 0);
        add("setPixel keeps a clear pixel clear", std::move(a), "0");
    }
    {
        ActionWriter a = bitmap(10, 10, false, 0);
        let(a, "q", "geom", "Rectangle", {15, 15, -8, -8});
        call(a, "b", "fillRect", {"@q", 0xFF});
        two_pixels(a, 6, 6, 7, 7);
        add("a negative size fills back from the corner", std::move(a), "0/255");
    }
    {
        ActionWriter a = bitmap(10, 10, false, 0);
        let(a, "q", "geom", "Rectangle", {-5e8, -5e8, 1e9, 1e9});
        call(a, "b", "fillRect", {"@q", 0xFF});
        pixel(a, 9, 9);
        add("a huge rectangle is cut to the bitmap", std::move(a), "-16776961");
    }
    {
        ActionWriter a = bitmap(10, 10, false, 0);
        let(a, "s", "display", "BitmapData", {4, 4, false, double(0xFF0000)});
        let(a, "q", "geom", "Rectangle", {-2, -2, 4, 4});
        let(a, "p", "geom", "Point", {7, 7});
        call(a, "b", "copyPixels", {"@s", "@q", "@p"});
        two_pixels(a, 8, 8, 9, 9);
        add("copyPixels cut on both sides lands where it overlaps", std::move(a), "0/16711680");
    }
    {
        ActionWriter a = bitmap(4, 4, false, 0);
        let(a, "s", "display", "BitmapData", {4, 4, false, double(0xFF0000)});
        let(a, "q", "geom", "Rectangle", {0, 0, 4, 4});
        let(a, "p", "geom", "Point", {4, 0});
        call(a, "b", "copyPixels", {"@s", "@q", "@p"});
        pixel(a, 3, 0);
        add("copyPixels past the edge copies nothing", std::move(a), "-16777216");
    }
    {
        // 0xAA times 0x66 is 68 in 255ths and 67 in 256ths.
        ActionWriter a = bitmap(1, 1, true, 0);
        let(a, "s", "display", "BitmapData", {1, 1, true, double(0xAA2288DD)});
        let(a, "m", "display", "BitmapData", {1, 1, true, double(0x66000000)});
        let(a, "p", "geom", "Point", {0, 0});
        call(a, "b", "copyPixels", {"@s", "@r0", "@p", "@m", "@p", false});
        pixel(a, 0, 0);
        add("copyPixels through an alpha bitmap multiplies the alphas in 256ths", std::move(a), "1126336989");
    }
    {
        ActionWriter a = bitmap(1, 1, true, 0);
        let(a, "s", "display", "BitmapData", {1, 1, false, double(0x2288DD)});
        let(a, "m", "display", "BitmapData", {1, 1, true, double(0x66000000)});
        let(a, "p", "geom", "Point", {0, 0});
        call(a, "b", "copyPixels", {"@s", "@r0", "@p", "@m", "@p", false});
        pixel(a, 0, 0);
        add("copyPixels of an opaque source takes the alpha bitmap's alpha", std::move(a), "1713604572");
    }
    {
        ActionWriter a = bitmap(4, 4, true, double(0xFF11CC22));
        let(a, "d", "display", "BitmapData", {4, 4, false, 0});
        a.push({"m"});
        const int rows[] = {0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0};
        for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) a.push({*it});
        a.push({20}).op(op::InitArray).op(op::SetVariable);
        let(a, "f", "filters", "ColorMatrixFilter", {"@m"});
        let(a, "p", "geom", "Point", {0, 0});
        a.push({"q", "b"}).op(op::GetVariable).push({"rectangle"}).op(op::GetMember).op(op::SetVariable);
        call(a, "d", "applyFilter", {"@b", "@q", "@p", "@f"});
        a.push({"r", 2, 2, 2, "d"}).op(op::GetVariable).push({"getPixel32"}).op(op::CallMethod).op(op::SetVariable);
        add("a colour matrix moves channels; an opaque target keeps alpha", std::move(a), "-3398913");
    }
    {
        ActionWriter a = bitmap(5, 3, false, 0);
        let(a, "p", "geom", "Point", {0, 0});
        a.push({"q", "b"}).op(op::GetVariable).push({"rectangle"}).op(op::GetMember).op(op::SetVariable);
        call(a, "b", "pixelDissolve", {"@b", "@q", "@p", 7, 15, double(0xFFFFFF)});
        a.push({"n", 0}).op(op::SetVariable);
        for (int i = 0; i < 15; ++i) {
            call(a, "b", "getPixel", {i % 5, i / 5}, true);
            a.push({"n", "n"}).op(op::GetVariable).push({"r"}).op(op::GetVariable).op(op::Add2).op(op::SetVariable);
        }
        a.push({"r", "n"}).op(op::GetVariable).op(op::SetVariable);
        add("pixelDissolve of the whole area reaches every pixel", std::move(a), "251658225");
    }
    {
        ActionWriter a = bitmap(2, 2, true, -1);
        call(a, "b", "clone", {}, true);
        a.push({"c", "r"}).op(op::GetVariable).op(op::SetVariable);
        call(a, "b", "dispose", {});
        a.push({"r", "c"}).op(op::GetVariable).push({"width"}).op(op::GetMember);
        a.push({"b"}).op(op::GetVariable).push({"width"}).op(op::GetMember).op(op::Add2).op(op::SetVariable);
        add("a clone outlives the disposed original", std::move(a), "1");
    }
    {
        ActionWriter a = bitmap(2, 2, true, double(0xFF808080));
        let(a, "t", "geom", "ColorTransform", {2, 0, 1, 1, 0, 16, 0, 0});
        call(a, "b", "colorTransform", {"@r0", "@t"});
        two_pixels(a, 0, 0, 1, 0);
        add("colorTransform scales and offsets each channel", std::move(a), "16715904/8421504");
    }
    for (auto& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.what;
}

// The picture follows the pixels: a bitmap changed after it was drawn is
// drawn again with its new colour, not taken from the kept picture.
TEST(SwfBitmapData, ShownBitmapFollowsItsPixels) {
    ActionWriter first;
    let(first, "b", "display", "BitmapData", {20, 20, false, double(0xFF0000)});
    call(first, "_root", "attachBitmap", {"@b", 1});
    ActionWriter second;
    let(second, "q", "geom", "Rectangle", {0, 0, 10, 20});
    call(second, "b", "fillRect", {"@q", double(0x0000FF)});
    second.op(op::Stop);
    MovieWriter m(8, 40, 40, 12);
    m.add(do_action(first.bytes()));
    m.show_frame();
    m.add(do_action(second.bytes()));
    m.show_frame();
    auto p = load(m.finish(false));
    ASSERT_TRUE(p);
    Image img(40, 40);
    ASSERT_TRUE(p->advance_frame().ok());
    img.draw(*p);
    EXPECT_TRUE(pixel_is(img, 5, 5, {255, 0, 0, 255}, 0));
    EXPECT_TRUE(pixel_is(img, 25, 25, {0, 0, 0, 0}, 0));
    ASSERT_TRUE(p->advance_frame().ok());
    img.draw(*p);
    EXPECT_TRUE(pixel_is(img, 5, 5, {0, 0, 255, 255}, 0));
    EXPECT_TRUE(pixel_is(img, 15, 5, {255, 0, 0, 255}, 0));
}

// draw(clip): the clip's content as the stage would draw it, its own
// placement left out, through the matrix and colour transform given. The
// clip is hidden after the draw, so what shows is the bitmap alone.
TEST(SwfBitmapData, DrawsAClipsContent) {
    struct DrawCase {
        const char* what;
        std::function<void(ActionWriter&)> draw;
        std::vector<std::pair<int, int>> red, white, blue;
    };
    std::vector<DrawCase> cases;
    cases.push_back({"as placed at the origin",
                     [](ActionWriter& a) { call(a, "b", "draw", {"@c"}); },
                     {{5, 5}},
                     {{15, 15}, {35, 5}},
                     {}});
    cases.push_back({"through a matrix",
                     [](ActionWriter& a) {
                         let(a, "m", "geom", "Matrix", {2, 0, 0, 2, 20, 10});
                         call(a, "b", "draw", {"@c", "@m"});
                     },
                     {{30, 20}, {21, 11}},
                     {{5, 5}, {18, 20}, {30, 32}},
                     {}});
    cases.push_back({"colour transformed (red times 0, blue plus 255)",
                     [](ActionWriter& a) {
                         let(a, "t", "geom", "ColorTransform", {0, 1, 1, 1, 0, 0, 255, 0});
                         call(a, "b", "draw", {"@c", NullV{}, "@t"});
                     },
                     {},
                     {{15, 15}},
                     {{5, 5}}});
    // The clip shows the bitmap itself above its square: the bitmap as it
    // was before the draw covers the square.
    cases.push_back({"a clip showing the bitmap drawn into it",
                     [](ActionWriter& a) {
                         call(a, "c", "attachBitmap", {"@b", 5});
                         call(a, "b", "draw", {"@c"});
                     },
                     {},
                     {{5, 5}, {15, 15}},
                     {}});
    for (const DrawCase& k : cases) {
        ActionWriter a;
        call(a, "_root", "createEmptyMovieClip", {"c", 1});
        call(a, "c", "beginFill", {double(0xFF0000)});
        call(a, "c", "moveTo", {0, 0});
        call(a, "c", "lineTo", {10, 0});
        call(a, "c", "lineTo", {10, 10});
        call(a, "c", "lineTo", {0, 10});
        call(a, "c", "endFill", {});
        a.push({"c"}).op(op::GetVariable).push({"_x", 30}).op(op::SetMember);
        let(a, "b", "display", "BitmapData", {40, 40, false, double(0xFFFFFF)});
        k.draw(a);
        a.push({"c"}).op(op::GetVariable).push({"_visible", false}).op(op::SetMember);
        call(a, "_root", "attachBitmap", {"@b", 2});
        const Image img = draw_movie(script_movie(a), 100, 100);
        for (const auto& [x, y] : k.red) EXPECT_TRUE(pixel_is(img, x, y, {255, 0, 0, 255}, 0)) << k.what;
        for (const auto& [x, y] : k.white) EXPECT_TRUE(pixel_is(img, x, y, {255, 255, 255, 255}, 0)) << k.what;
        for (const auto& [x, y] : k.blue) EXPECT_TRUE(pixel_is(img, x, y, {0, 0, 255, 255}, 0)) << k.what;
    }
}

// Drawing a clip costs the script its path segments: a loop drawing a
// heavy clip again and again ends at the frame's work budget, not after
// every draw it asks for.
TEST(SwfBitmapData, DrawingAClipInALoopIsChargedItsSegments) {
    ActionWriter a;
    call(a, "_root", "createEmptyMovieClip", {"c", 1});
    let(a, "b", "display", "BitmapData", {1, 1, true, 0});
    a.push({"i", 0}).op(op::SetVariable);
    a.label("loop");
    call(a, "b", "draw", {"@c"});
    a.push({"i", "i"}).op(op::GetVariable).op(op::Increment).op(op::SetVariable);
    a.push({"i"}).op(op::GetVariable).push({1000}).op(op::Less2).if_true("loop");
    ScriptHarness h(script_movie(a));
    int draws = 0;
    h.stage().set_object_painter([&](const DisplayObject&, const Matrix&, const ColorTransform&, BitmapCanvas&) {
        ++draws;
        return std::size_t{1'000'000};  // a quarter of the most a render draws
    });
    EXPECT_FALSE(h.frame().empty());
    EXPECT_GE(draws, 3);
    EXPECT_LE(draws, 5);
}

// Bitmaps take from one pool of pixels; what a disposed one held goes back.
TEST(SwfBitmapData, PixelPoolIsBoundedAndRefilled) {
    auto pool = std::make_shared<std::size_t>(100);
    BitmapCanvas a(10, 10, true, 0, pool);
    EXPECT_TRUE(a.valid());
    BitmapCanvas b(1, 1, true, 0, pool);
    EXPECT_FALSE(b.valid());
    a.dispose();
    BitmapCanvas c(10, 10, true, 0, pool);
    EXPECT_TRUE(c.valid());
    c.fill({0, 0, 10, 10}, 0x80FF0000u);
    EXPECT_EQ(c.get32(3, 3) >> 24, 0x80u);
}

}  // namespace
}  // namespace tavrin::swf::testing
