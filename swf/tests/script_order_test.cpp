// Orders and sizes scripts depend on: init actions before the frame's
// actions, for-in newest name first, and the Stage's size.
#include "tests/script_harness.h"

namespace tavrin::swf::testing {
namespace {

// A symbol's init actions run before the actions of the frame that holds
// them, even where the file puts them after: classes they define are
// there for the frame's script.
TEST(SwfScriptOrder, InitActionsRunBeforeTheFrameActions) {
    ActionWriter frame;
    frame.push({"r", "r"}).op(op::GetVariable).push({"+frame"}).op(op::Add2).op(op::SetVariable);
    ActionWriter init;
    init.push({"r", "init"}).op(op::SetVariable);
    std::vector<std::uint8_t> init_body = {1, 0};  // sprite 1
    const auto code = init.bytes();
    init_body.insert(init_body.end(), code.begin(), code.end());
    MovieWriter m(8, 40, 40, 12);
    m.add(do_action(frame.bytes()));
    m.add(define_sprite(1, TimelineWriter{}));
    m.add(tag(TagCode::DoInitAction, init_body));
    m.show_frame();
    ScriptHarness h(m.finish(false));
    EXPECT_EQ(h.frame(), "");
    EXPECT_EQ(h.var("r"), "init+frame");
}

// Scripts lay out by the movie's size.
TEST(SwfScriptOrder, StageGivesTheMovieSize) {
    ActionWriter a;
    a.push({"r", "Stage"}).op(op::GetVariable).push({"width"}).op(op::GetMember).push({"x"}).op(op::Add2);
    a.push({"Stage"}).op(op::GetVariable).push({"height"}).op(op::GetMember).op(op::Add2).op(op::SetVariable);
    MovieWriter m(8, 120, 90, 12);
    m.add(do_action(a.bytes()));
    m.show_frame();
    ScriptHarness h(m.finish(false));
    EXPECT_EQ(h.frame(), "");
    EXPECT_EQ(h.var("r"), "120x90");
}

// for-in visits the names an object was given, newest first; a name
// deleted and given again counts as new.
TEST(SwfScriptOrder, ForInVisitsNewestNameFirst) {
    ActionWriter a;
    a.push({"o", "c", 3, "b", 2, "a", 1, 3}).op(op::InitObject).op(op::SetVariable);  // sets a, b, c
    a.push({"o"}).op(op::GetVariable).push({"d", 4}).op(op::SetMember);
    a.push({"o"}).op(op::GetVariable).push({"c"}).op(op::Delete).op(op::Pop);
    a.push({"o"}).op(op::GetVariable).push({"c", 5}).op(op::SetMember);
    a.push({"r", ""}).op(op::SetVariable);
    a.push({"o"}).op(op::GetVariable).op(op::Enumerate2);
    a.label("loop").store_register(0).push({NullV{}}).op(op::Equals2).if_true("done");
    a.push({"r", "r"}).op(op::GetVariable).push({Reg{0}}).op(op::Add2).op(op::SetVariable).jump("loop");
    a.label("done");
    ScriptHarness h(script_movie(a));
    EXPECT_EQ(h.frame(), "");
    EXPECT_EQ(h.var("r"), "cdba");
}

// setMask changes the mask only when told to: nothing, or a name of no
// clip, leaves it; null takes it off; a name may be a variable holding a clip.
TEST(SwfScriptOrder, SetMaskKeepsItsMaskUnlessToldOtherwise) {
    struct Case {
        std::vector<std::vector<PushValue>> calls;  // arguments of each a.setMask
        const char* mask;                           // name of a's mask after them
    };
    const std::vector<Case> cases = {
        {{{"m"}}, "m"}, {{{"m"}, {}}, "m"}, {{{"m"}, {"nothing"}}, "m"}, {{{"m"}, {NullV{}}}, ""}, {{{"v"}}, "n"},
    };
    for (const auto& c : cases) {
        ActionWriter a;
        int depth = 1;
        for (const char* name : {"a", "m", "n"})
            a.push({depth++, name, 2, "_root"})
                .op(op::GetVariable)
                .push({"createEmptyMovieClip"})
                .op(op::CallMethod)
                .op(op::Pop);
        a.push({"v", "n"}).op(op::GetVariable).op(op::SetVariable);
        for (const auto& args : c.calls) {
            for (const auto& v : args) a.push({v});
            a.push({static_cast<int>(args.size()), "a"}).op(op::GetVariable).push({"setMask"}).op(op::CallMethod);
            a.op(op::Pop);
        }
        ScriptHarness h(script_movie(a));
        EXPECT_EQ(h.frame(), "");
        auto clip = h.stage().root().child_named("a", true);
        ASSERT_TRUE(clip);
        auto mask = clip->script_mask.lock();
        EXPECT_EQ(mask ? mask->name : "", c.mask) << c.calls.size() << " calls, mask " << c.mask;
    }
}

}  // namespace
}  // namespace tavrin::swf::testing
