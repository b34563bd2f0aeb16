// What scripts draw and place: the drawing API as pixels, clips made,
// attached, duplicated and removed by scripts, and the Color object, as
// tables of scripts and what they leave.
#include "display/drawing.h"
#include "tests/script_harness.h"

namespace tavrin::swf::testing {
namespace {

// obj.name(args...); the result is dropped. `obj` is a variable ("this"
// for the root).
ActionWriter& call(ActionWriter& a, const char* obj, const char* name, std::vector<PushValue> args) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.push({*it});
    a.push({static_cast<int>(args.size()), obj}).op(op::GetVariable).push({name}).op(op::CallMethod).op(op::Pop);
    return a;
}

// var = obj.name(args...)
ActionWriter& assign(ActionWriter& a, const char* var, const char* obj, const char* name, std::vector<PushValue> args) {
    a.push({var});
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.push({*it});
    a.push({static_cast<int>(args.size()), obj}).op(op::GetVariable).push({name}).op(op::CallMethod);
    a.op(op::SetVariable);
    return a;
}

ActionWriter& square(ActionWriter& a, const char* obj, double x0, double y0, double x1, double y1) {
    call(a, obj, "moveTo", {x0, y0});
    call(a, obj, "lineTo", {x1, y0});
    call(a, obj, "lineTo", {x1, y1});
    call(a, obj, "lineTo", {x0, y1});
    return call(a, obj, "lineTo", {x0, y0});
}

constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kNone{0, 0, 0, 0};

struct Probe final {
    int x, y;
    Rgba color;
};

struct DrawCase final {
    const char* what;
    ActionWriter code;
    std::vector<Probe> probes;
    std::vector<std::vector<std::uint8_t>> tags = {};  // placed before the script
};

TEST(SwfDrawing, ScriptedPathsAreDrawnInOrderUnderTheChildren) {
    std::vector<DrawCase> cases;
    {
        ActionWriter a;
        call(a, "this", "beginFill", {0xFF0000});
        square(a, "this", 10, 10, 40, 40);
        call(a, "this", "endFill", {});
        cases.push_back({"filled square", a, {{25, 25, kRed}, {5, 5, kNone}, {45, 25, kNone}}});
    }
    {
        ActionWriter a;  // endFill closes the outline back to where it began
        call(a, "this", "beginFill", {0x0000FF});
        call(a, "this", "moveTo", {10, 10});
        call(a, "this", "lineTo", {40, 10});
        call(a, "this", "lineTo", {40, 40});
        call(a, "this", "endFill", {});
        cases.push_back({"open outline closed", a, {{35, 15, kBlue}, {15, 35, kNone}}});
    }
    {
        ActionWriter a;  // the line closing the outline is drawn in the line style
        call(a, "this", "beginFill", {0x0000FF});
        call(a, "this", "lineStyle", {6, 0x00FF00});
        call(a, "this", "moveTo", {10, 10});
        call(a, "this", "lineTo", {40, 10});
        call(a, "this", "lineTo", {40, 40});
        call(a, "this", "endFill", {});
        cases.push_back({"closing line stroked", a, {{25, 25, kGreen}, {15, 15, kGreen}, {35, 20, kBlue}}});
    }
    {
        ActionWriter a;  // a later fill covers an earlier line; a later line lies over it
        call(a, "this", "lineStyle", {6, 0x00FF00});
        call(a, "this", "moveTo", {0, 25});
        call(a, "this", "lineTo", {50, 25});
        call(a, "this", "lineStyle", {});
        call(a, "this", "beginFill", {0xFF0000});
        square(a, "this", 10, 10, 40, 40);
        call(a, "this", "endFill", {});
        call(a, "this", "lineStyle", {6, 0x0000FF});
        call(a, "this", "moveTo", {25, 0});
        call(a, "this", "lineTo", {25, 50});
        cases.push_back({"drawing order", a, {{5, 25, kGreen}, {15, 25, kRed}, {25, 15, kBlue}, {25, 45, kBlue}}});
    }
    {
        ActionWriter a;  // the clip's children lie over its drawing
        call(a, "this", "beginFill", {0xFF0000});
        square(a, "this", 0, 0, 50, 50);
        cases.push_back({"under children",
                         a,
                         {{10, 10, kRed}, {30, 30, kBlue}},
                         {rect_shape(1, 20, 20, 40, 40, kBlue), place(1, 1)}});
    }
    {
        ActionWriter a;  // a duplicated clip takes its drawing along
        call(a, "this", "createEmptyMovieClip", {"c", 1});
        call(a, "c", "beginFill", {0x0000FF});
        square(a, "c", 0, 0, 20, 20);
        call(a, "c", "duplicateMovieClip", {"d", 2});
        a.push({"d"}).op(op::GetVariable).push({"_x", 30}).op(op::SetMember);
        cases.push_back({"duplicated drawing", a, {{10, 10, kBlue}, {40, 10, kBlue}, {25, 10, kNone}}});
    }
    {
        ActionWriter a;  // clear forgets the path and the styles
        call(a, "this", "beginFill", {0xFF0000});
        square(a, "this", 0, 0, 50, 50);
        call(a, "this", "clear", {});
        square(a, "this", 0, 0, 50, 50);
        cases.push_back({"clear", a, {{25, 25, kNone}}});
    }
    {
        ActionWriter a;  // red to blue across a 40 px box; a gradient with no type changes nothing
        a.push({"m", "matrixType", "box", "x", 10, "y", 0, "w", 40, "h", 50, "r", 0, 6}).op(op::InitObject);
        a.op(op::DefineLocal);
        a.push({255, 0, 2}).op(op::InitArray).store_register(1).op(op::Pop);
        a.push({100, 100, 2}).op(op::InitArray).store_register(2).op(op::Pop);
        a.push({0x0000FF, 0xFF0000, 2}).op(op::InitArray).store_register(3).op(op::Pop);
        a.push({"m"}).op(op::GetVariable).push({Reg{1}, Reg{2}, Reg{3}, "linear", 5, "this"}).op(op::GetVariable);
        a.push({"beginGradientFill"}).op(op::CallMethod).op(op::Pop);
        call(a, "this", "beginGradientFill", {NullV{}, 1, 2});
        square(a, "this", 10, 0, 50, 50);
        call(a, "this", "endFill", {});
        cases.push_back({"linear gradient box", a, {{11, 25, kRed}, {49, 25, kBlue}, {5, 25, kNone}}});
    }
    {
        // The focal point is kept in 256ths, cut towards zero: 0.945 draws as
        // 0.94140625. Near the edge of a reflected focal gradient that moves
        // the rings: here red is 158 rather than the 219 of 0.945 itself.
        ActionWriter a;
        a.push({"m", "a", 0.5, "b", 0, "c", 0, "d", 0.5, "tx", -471, "ty", 25, 6}).op(op::InitObject);
        a.op(op::DefineLocal);
        a.push({0.945, "RGB", "reflect", "m"}).op(op::GetVariable);
        a.push({255, 0, 2}).op(op::InitArray).push({100, 100, 2}).op(op::InitArray);
        a.push({0xFF0000, 0, 2}).op(op::InitArray).push({"radial", 8, "this"}).op(op::GetVariable);
        a.push({"beginGradientFill"}).op(op::CallMethod).op(op::Pop);
        square(a, "this", 0, 0, 50, 50);
        call(a, "this", "endFill", {});
        cases.push_back({"focal point in 256ths", a, {{25, 25, {158, 0, 0, 255}}}});
    }
    {
        ActionWriter a;  // a ratio past 255 makes no gradient: the fill stays as it was
        call(a, "this", "beginFill", {0x00FF00});
        a.push({"m", "matrixType", "box", "x", 0, "y", 0, "w", 50, "h", 50, "r", 0, 6}).op(op::InitObject);
        a.op(op::DefineLocal);
        a.push({"m"}).op(op::GetVariable).push({256, 0, 2}).op(op::InitArray).push({100, 100, 2}).op(op::InitArray);
        a.push({0x0000FF, 0xFF0000, 2}).op(op::InitArray).push({"linear", 5, "this"}).op(op::GetVariable);
        a.push({"beginGradientFill"}).op(op::CallMethod).op(op::Pop);
        square(a, "this", 0, 0, 50, 50);
        cases.push_back({"ratio out of range", a, {{5, 25, kGreen}, {45, 25, kGreen}}});
    }
    {
        ActionWriter a;  // nonsense arguments: no point without both coordinates, NaN is 0
        call(a, "this", "beginFill", {0x00FF00});
        call(a, "this", "moveTo", {"x"});
        call(a, "this", "lineTo", {30, 0});
        call(a, "this", "lineTo", {30, 30});
        call(a, "this", "lineTo", {"nonsense", 30});
        call(a, "this", "curveTo", {1});
        call(a, "this", "endFill", {});
        cases.push_back({"nonsense arguments", a, {{20, 10, kGreen}, {40, 10, kNone}}});
    }
    for (auto& c : cases) {
        std::vector<std::vector<std::uint8_t>> tags = c.tags;
        tags.push_back(do_action(c.code.bytes()));
        Image img = draw_movie(movie(50, 50, tags), 50, 50);
        for (const auto& p : c.probes) EXPECT_TRUE(pixel_is(img, p.x, p.y, p.color, 40)) << c.what;
    }
}

// A script that draws without end: its edges stop at the limit, what it
// drew stays and the movie plays on.
TEST(SwfDrawing, EdgesPastTheLimitAreDropped) {
    Limits limits;
    limits.max_drawing_edges = 1000;
    ActionWriter a;
    call(a, "this", "lineStyle", {1, 0});
    a.push({"i", 0}).op(op::SetVariable).label("loop");
    call(a, "this", "lineTo", {10, 10});
    call(a, "this", "lineTo", {0, 0});
    a.push({"i", "i"}).op(op::GetVariable).op(op::Increment).op(op::SetVariable);
    a.push({"i"}).op(op::GetVariable).push({20000}).op(op::Less2).if_true("loop");
    ScriptHarness h(script_movie(a), fixed_clock(0), limits);
    EXPECT_EQ(h.frame(), "");
    ASSERT_TRUE(h.stage().root().drawing);
    EXPECT_EQ(h.stage().root().drawing->edges(), 1000u);
    EXPECT_EQ(h.var("i"), "20000");
}

std::vector<std::uint8_t> clip_movie(const ActionWriter& code, std::vector<std::vector<std::uint8_t>> tags = {}) {
    TimelineWriter sprite;
    sprite.add(place(1, 1));
    sprite.show_frame();
    tags.insert(tags.begin(), {rect_shape(1, 0, 0, 10, 10, kBlue), define_sprite(2, sprite), export_assets(2, "Box")});
    tags.push_back(do_action(code.bytes()));
    return movie(100, 100, tags);
}

struct VarCase final {
    const char* what;
    ActionWriter code;
    const char* expected;  // the value of r
};

TEST(SwfScriptClips, CreatedAttachedDuplicatedAndRemoved) {
    std::vector<VarCase> cases;
    {
        ActionWriter a;
        assign(a, "c", "this", "createEmptyMovieClip", {"e", 3});
        a.push({"r", "c"}).op(op::GetVariable).push({"_name"}).op(op::GetMember);
        a.push({"/"}).op(op::Add2).push({"e"}).op(op::GetVariable).push({"_target"}).op(op::GetMember).op(op::Add2);
        a.op(op::SetVariable);
        cases.push_back({"createEmptyMovieClip", a, "e//e"});
    }
    {
        ActionWriter a;  // attachMovie by linkage name, any case, with an init object
        a.push({"v", 7, 1}).op(op::InitObject).store_register(1).op(op::Pop);
        assign(a, "c", "this", "attachMovie", {"box", "b", 5, Reg{1}});
        a.push({"r", "b"}).op(op::GetVariable).push({"v"}).op(op::GetMember);
        a.push({","}).op(op::Add2).push({"b"}).op(op::GetVariable).push({"_width"}).op(op::GetMember).op(op::Add2);
        a.op(op::SetVariable);
        cases.push_back({"attachMovie", a, "7,10"});
    }
    {
        ActionWriter a;  // an unknown linkage name attaches nothing
        assign(a, "r", "this", "attachMovie", {"nothing", "n", 1});
        a.push({"r", "r"}).op(op::GetVariable).op(op::TypeOf).op(op::SetVariable);
        cases.push_back({"attachMovie unknown", a, "undefined"});
    }
    {
        ActionWriter a;
        call(a, "this", "createEmptyMovieClip", {"a", 0});
        call(a, "this", "createEmptyMovieClip", {"b", 7});
        assign(a, "r", "this", "getNextHighestDepth", {});
        cases.push_back({"getNextHighestDepth", a, "8"});
    }
    {
        ActionWriter a;  // swapping with an occupied depth moves its object to ours
        call(a, "this", "createEmptyMovieClip", {"a", 1});
        call(a, "this", "createEmptyMovieClip", {"b", 2});
        call(a, "a", "swapDepths", {2});
        assign(a, "da", "a", "getDepth", {});
        assign(a, "db", "b", "getDepth", {});
        a.push({"r", "da"}).op(op::GetVariable).push({","}).op(op::Add2).push({"db"}).op(op::GetVariable);
        a.op(op::Add2).op(op::SetVariable);
        cases.push_back({"swapDepths", a, "2,1"});
    }
    {
        ActionWriter a;  // a copy takes the original's placement
        call(a, "this", "attachMovie", {"Box", "b", 1});
        a.push({"b"}).op(op::GetVariable).push({"_x", 33}).op(op::SetMember);
        call(a, "b", "duplicateMovieClip", {"b2", 2});
        a.push({"r", "b2"}).op(op::GetVariable).push({"_x"}).op(op::GetMember).op(op::SetVariable);
        cases.push_back({"duplicateMovieClip", a, "33"});
    }
    {
        ActionWriter a;  // the global forms: CloneSprite (the depth already biased) and RemoveSprite
        a.push({"t", "c", Stage::kScriptDepth + 3}).op(op::CloneSprite);
        a.push({"d", "c"}).op(op::GetVariable).op(op::TypeOf).op(op::SetVariable);
        a.push({"c"}).op(op::RemoveSprite);
        a.push({"r", "d"}).op(op::GetVariable).push({","}).op(op::Add2).push({"c"}).op(op::GetVariable);
        a.op(op::TypeOf).op(op::Add2).op(op::SetVariable);
        cases.push_back({"CloneSprite and RemoveSprite", a, "movieclip,undefined"});
    }
    {
        ActionWriter a;  // removed: the name no longer finds it
        call(a, "this", "createEmptyMovieClip", {"gone", 1});
        call(a, "gone", "removeMovieClip", {});
        a.push({"r", "gone"}).op(op::GetVariable).op(op::TypeOf).op(op::SetVariable);
        cases.push_back({"removeMovieClip", a, "undefined"});
    }
    {
        ActionWriter a;  // a timeline clip is not the script's to remove
        call(a, "t", "removeMovieClip", {});
        a.push({"r", "t"}).op(op::GetVariable).op(op::TypeOf).op(op::SetVariable);
        cases.push_back({"removeMovieClip of a timeline clip", a, "movieclip"});
    }
    {
        ActionWriter a;  // a registered class: its prototype and constructor for attached instances
        ActionWriter ctor;
        ctor.push({"this"}).op(op::GetVariable).push({"made", true}).op(op::SetMember);
        a.define_function("Cls", {}, ctor);
        a.push({"Cls"})
            .op(op::GetVariable)
            .push({"prototype"})
            .op(op::GetMember)
            .push({"kind", "cls"})
            .op(op::SetMember);
        a.push({"Cls"}).op(op::GetVariable).push({"Box", 2, "Object"}).op(op::GetVariable);
        a.push({"registerClass"}).op(op::CallMethod).op(op::Pop);
        call(a, "this", "attachMovie", {"Box", "k", 1});
        a.push({"r", "k"}).op(op::GetVariable).push({"kind"}).op(op::GetMember).push({","}).op(op::Add2);
        a.push({"k"}).op(op::GetVariable).push({"made"}).op(op::GetMember).op(op::Add2).op(op::SetVariable);
        cases.push_back({"registerClass", a, "cls,true"});
    }
    for (auto& c : cases) {
        ScriptHarness h(clip_movie(c.code, {place(9, 2, {}, "t")}));
        EXPECT_EQ(h.frame(), "") << c.what;
        EXPECT_EQ(h.var("r"), c.expected) << c.what;
    }
}

// attachMovie in a loop: past the display-object limit nothing more is
// attached, the script runs to its end and the movie plays on.
TEST(SwfScriptClips, AttachingInALoopStopsAtTheLimit) {
    Limits limits;
    limits.max_display_objects = 300;
    ActionWriter a;
    a.push({"i", 0}).op(op::SetVariable).label("loop");
    a.push({"i"}).op(op::GetVariable).push({"i"}).op(op::GetVariable).push({"Box", 3, "this"}).op(op::GetVariable);
    a.push({"attachMovie"}).op(op::CallMethod).op(op::Pop);
    a.push({"i", "i"}).op(op::GetVariable).op(op::Increment).op(op::SetVariable);
    a.push({"i"}).op(op::GetVariable).push({5000}).op(op::Less2).if_true("loop");
    ScriptHarness h(clip_movie(a), fixed_clock(0), limits);
    EXPECT_EQ(h.frame(), "");
    EXPECT_EQ(h.var("i"), "5000");
    EXPECT_LE(h.stage().live_objects(), 300u);
    EXPECT_EQ(h.frame(), "");
}

TEST(SwfColor, SetAndReadTheClipsColourTransform) {
    std::vector<VarCase> cases;
    auto color_of = [](ActionWriter& a) {
        a.push({"t"}).op(op::GetVariable).push({1, "Color"}).op(op::NewObject).store_register(1).op(op::Pop);
    };
    {
        ActionWriter a;
        color_of(a);
        a.push({0x336699, 1, Reg{1}, "setRGB"}).op(op::CallMethod).op(op::Pop);
        a.push({"r", 0, Reg{1}, "getRGB"}).op(op::CallMethod).op(op::SetVariable);
        cases.push_back({"setRGB/getRGB", a, "3368601"});
    }
    {
        ActionWriter a;  // only the fields given change
        color_of(a);
        a.push({"ra", 50, "bb", -20, 2}).op(op::InitObject).push({1, Reg{1}, "setTransform"}).op(op::CallMethod);
        a.op(op::Pop);
        a.push({0, Reg{1}, "getTransform"}).op(op::CallMethod).store_register(2).op(op::Pop);
        a.push({"r", Reg{2}, "ra"}).op(op::GetMember).push({","}).op(op::Add2).push({Reg{2}, "bb"}).op(op::GetMember);
        a.op(op::Add2).push({","}).op(op::Add2).push({Reg{2}, "ga"}).op(op::GetMember).op(op::Add2).op(op::SetVariable);
        cases.push_back({"setTransform/getTransform", a, "50,-20,100"});
    }
    for (auto& c : cases) {
        ScriptHarness h(clip_movie(c.code, {place(9, 2, {}, "t")}));
        EXPECT_EQ(h.frame(), "") << c.what;
        EXPECT_EQ(h.var("r"), c.expected) << c.what;
    }
    // Drawn in the colour set.
    ActionWriter a;
    color_of(a);
    a.push({0xFF0000, 1, Reg{1}, "setRGB"}).op(op::CallMethod).op(op::Pop);
    Image img = draw_movie(clip_movie(a, {place(9, 2, {}, "t")}), 100, 100);
    EXPECT_TRUE(pixel_is(img, 5, 5, kRed));
}

}  // namespace
}  // namespace tavrin::swf::testing
