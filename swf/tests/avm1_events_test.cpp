// Code that runs without a frame script calling it: intervals on the
// player's clock and clip events of placed instances.
#include "tests/script_harness.h"

namespace tavrin::swf::testing {
namespace {

// n = n + 1, on the root
ActionWriter count(const char* var) {
    ActionWriter a;
    a.push({var, var}).op(op::GetVariable).op(op::Increment).op(op::SetVariable);
    return a;
}

TEST(Avm1Intervals, FireOnThePlayersClock) {
    // n = 0; id = setInterval(function () { n++ }, 1000);
    // o = {k: 0, add: function (a) { this.k += a }}; setInterval(o, "add", 500, 7);
    ActionWriter add;
    add.push({Reg{1}, "k", Reg{1}, "k"}).op(op::GetMember).push({Reg{2}}).op(op::Add2).op(op::SetMember);
    ActionWriter a;
    a.push({"n", 0})
        .op(op::SetVariable)
        .push({"id", 1000})
        .define_function("", {}, count("n"))
        .push({2, "setInterval"})
        .op(op::CallFunction)
        .op(op::SetVariable)
        .push({"o", "k", 0, "add"})
        .define_function2("", 3, kPreloadThis, {{2, "a"}}, add)
        .push({2})
        .op(op::InitObject)
        .op(op::SetVariable)
        .push({7, 500, "add", "o"})
        .op(op::GetVariable)
        .push({4, "setInterval"})
        .op(op::CallFunction)
        .op(op::Pop)
        .op(op::Stop);
    ManualClock clock;
    ScriptHarness h(script_movie(a), clock.clock());
    ASSERT_EQ(h.frame(), "");
    EXPECT_EQ(h.var("id"), "1");
    for (int ms : {400, 200, 500, 100, 1800}) {  // 0.4 s, 0.6 s, 1.1 s, 1.2 s, 3 s
        *clock.now += ms;
        ASSERT_EQ(h.frame(), "");
    }
    // Each interval fires at most once a frame and does not make up for a
    // long pause: the function at 1.1 s and 3 s, the method at 0.6, 1.1, 3 s.
    EXPECT_EQ(h.var("n"), "2");
    EXPECT_EQ(h.var("o.k"), "21");
}

TEST(Avm1Intervals, ClearedZeroAndTooMany) {
    // fast = setInterval(function () { z++ }, 0);
    // slow = setInterval(function () { if (++s == 2) clearInterval(slow) }, 50);
    // for (i = 0; i < 3000; i++) last = setInterval(function () { h++ }, 1000);
    ActionWriter slow = count("s");
    slow.push({"s"})
        .op(op::GetVariable)
        .push({2})
        .op(op::Equals2)
        .op(op::Not)
        .if_true("on")
        .push({"slow"})
        .op(op::GetVariable)
        .push({1, "clearInterval"})
        .op(op::CallFunction)
        .op(op::Pop)
        .label("on");
    ActionWriter a;
    a.push({"fast", 0})
        .define_function("", {}, count("z"))
        .push({2, "setInterval"})
        .op(op::CallFunction)
        .op(op::SetVariable)
        .push({"slow", 50})
        .define_function("", {}, slow)
        .push({2, "setInterval"})
        .op(op::CallFunction)
        .op(op::SetVariable)
        .push({"z", 0, "s", 0, "h", 0})
        .op(op::SetVariable)
        .op(op::SetVariable)
        .op(op::SetVariable)
        .push({3000})
        .store_register(1)
        .op(op::Pop)
        .label("more")
        .push({"last", 1000})
        .define_function("", {}, count("h"))
        .push({2, "setInterval"})
        .op(op::CallFunction)
        .op(op::SetVariable)
        .push({Reg{1}})
        .op(op::Decrement)
        .store_register(1)
        .push({0})
        .op(op::Greater)
        .if_true("more")
        .op(op::Stop);
    ManualClock clock;
    ScriptHarness h(script_movie(a), clock.clock());
    ASSERT_EQ(h.frame(), "");
    EXPECT_EQ(h.var("last"), "undefined");  // refused past the bound
    for (int f = 0; f < 4; ++f) {
        *clock.now += 1000;
        ASSERT_EQ(h.frame(), "");
    }
    EXPECT_EQ(h.var("z"), "4");     // once a frame, though due every 10 ms
    EXPECT_EQ(h.var("s"), "2");     // until cleared
    EXPECT_EQ(h.var("h"), "3992");  // 998 accepted, four frames each
}

// _root.log += text
std::vector<std::uint8_t> append_log(const char* text) {
    ActionWriter a;
    a.push({"_root.log", "_root.log"}).op(op::GetVariable).push({text}).op(op::Add2).op(op::SetVariable);
    return a.bytes();
}

TEST(Avm1ClipEvents, LoadEnterFrameUnloadRunAndMouseEventsAreIgnored) {
    // An outer clip with load, enterFrame, unload and mouseDown handlers
    // holds an inner clip with an unload handler; the root removes the
    // outer clip on frame 3.
    TimelineWriter inner;
    inner.show_frame();
    TimelineWriter outer;
    Place in;
    in.character = 2;
    in.clip_events = {{ClipAction::unload, append_log("u")}};
    outer.add(place_object(in));
    outer.show_frame();
    MovieWriter m(6, 100, 100, 12);
    m.add(define_sprite(2, inner));
    m.add(define_sprite(3, outer));
    ActionWriter init;
    init.push({"log", ""}).op(op::SetVariable);
    m.add(do_action(init.bytes()));
    Place p;
    p.character = 3;
    p.name = "c";
    p.clip_events = {{ClipAction::load, append_log("L")},
                     {ClipAction::enter_frame, append_log("E")},
                     {ClipAction::unload, append_log("U")},
                     {ClipAction::mouse_down | ClipAction::key_down, append_log("M")}};
    m.add(place_object(p));
    m.show_frame();
    m.show_frame();
    m.add(remove_object(1));
    m.show_frame();
    ActionWriter stop;
    stop.op(op::Stop);
    m.add(do_action(stop.bytes()));
    m.show_frame();
    ScriptHarness h(m.finish(false));
    for (int f = 0; f < 5; ++f) ASSERT_EQ(h.frame(), "");
    EXPECT_EQ(h.var("log"), "LEEUu");
}

TEST(Avm1ClipEvents, TruncatedClipActionsKeepThePlacement) {
    Place p;
    p.character = 2;
    p.name = "c";
    p.clip_events = {{ClipAction::load, append_log("L")}};
    auto tag_bytes = place_object(p);
    // Cut into the handler's code; the length in the short tag header shrinks with it.
    tag_bytes.resize(tag_bytes.size() - 6);
    tag_bytes[0] = static_cast<std::uint8_t>((tag_bytes[0] & 0xC0) | ((tag_bytes.size() - 2) & 0x3F));
    TimelineWriter kid;
    kid.show_frame();
    ScriptHarness h(movie(100, 100, {define_sprite(2, kid), tag_bytes}));
    ASSERT_EQ(h.frame(), "");
    ASSERT_EQ(h.stage().root().children.count(1), 1u);
    EXPECT_EQ(h.stage().root().children.at(1)->name, "c");
}

TEST(Avm1Timeline, BackwardsGotoTakesTheTargetFramesPlacement) {
    // Frame 1 places a clip with no matrix or colour; frame 2 moves and
    // tints it; frame 3 goes back to frame 1, where the clip survives.
    TimelineWriter kid;
    kid.show_frame();
    MovieWriter m(7, 100, 100, 12);
    m.add(define_sprite(2, kid));
    Place first;
    first.character = 2;
    m.add(place_object(first));
    m.show_frame();
    Place moved;
    moved.move = true;
    moved.matrix = translate(300, 0);
    moved.color = ColorTransform{0.5, 1, 1, 1, 40, 0, 0, 0};
    m.add(place_object(moved));
    m.show_frame();
    ActionWriter back;
    back.push({1}).goto_frame2(false);
    m.add(do_action(back.bytes()));
    m.show_frame();
    ScriptHarness h(m.finish(false));
    auto clip = [&] { return h.stage().root().children.at(1); };
    ASSERT_EQ(h.frame(), "");
    auto original = clip();
    ASSERT_EQ(h.frame(), "");
    EXPECT_EQ(clip()->color.r_mult, 0.5);
    ASSERT_EQ(h.frame(), "");
    EXPECT_EQ(h.stage().root().current_frame, 0);
    EXPECT_EQ(clip(), original);
    EXPECT_EQ(clip()->color, ColorTransform{});
    EXPECT_EQ(clip()->matrix, Matrix{});
}

}  // namespace
}  // namespace tavrin::swf::testing
