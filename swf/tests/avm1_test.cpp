// The bytecode machine: values, control flow, functions, Date, names and
// timelines, observed through script variables and the stage.
#include "tests/script_harness.h"

namespace tavrin::swf::testing {
namespace {

// A row of ComputesValues: what labels a failure, and expected is the text r holds after the first
// frame.
struct Case {
    const char* what;
    ActionWriter code;  // must leave its answer in the variable "r"
    const char* expected;
};

// Builds r = operands op. Operands are pushed in the order given, so for binary ops the first is
// the left side. set_r({2, 5}, Subtract) yields 2 - 5 = -3, and {1, 2} with Less2 tests 1 < 2.
ActionWriter set_r(std::initializer_list<PushValue> operands, ActionCode op) {
    ActionWriter a;
    a.push({"r"}).push(operands).op(op).op(op::SetVariable);
    return a;
}

ActionWriter sum_loop() {
    // r = 0; i = 10; while (i > 0) { r += i; i--; }
    ActionWriter a;
    // Register 1 holds i. StoreRegister leaves its value on the stack, so each store is followed
    // by a Pop. The loop exits once Greater reports i > 0 as false, after adding 10 + 9 + ... + 1
    // = 55.
    a.push({"r", 0})
        .op(op::SetVariable)
        .push({10})
        .store_register(1)
        .op(op::Pop)
        .label("top")
        .push({Reg{1}, 0})
        .op(op::Greater)
        .op(op::Not)
        .if_true("done")
        .push({"r", "r"})
        .op(op::GetVariable)
        .push({Reg{1}})
        .op(op::Add2)
        .op(op::SetVariable)
        .push({Reg{1}})
        .op(op::Decrement)
        .store_register(1)
        .op(op::Pop)
        .jump("top")
        .label("done");
    return a;
}

ActionWriter function_call() {
    ActionWriter body;
    body.push({"a"}).op(op::GetVariable).push({"b"}).op(op::GetVariable).op(op::Add2).op(op::Return);
    ActionWriter a;
    // The arguments are pushed in reverse, so a = 2, b = 3 and add returns 5.
    a.define_function("add", {"a", "b"}, body).push({"r", 3, 2, 2, "add"}).op(op::CallFunction).op(op::SetVariable);
    return a;
}

ActionWriter factorial() {
    // function fact(n) { if (n <= 1) return 1; return n * fact(n - 1); } with n in register 1
    ActionWriter body;
    // Greater on n and 1 tests n > 1; only then does the body jump to recurse, and otherwise it
    // returns 1. The recursive call pushes n - 1 and the count 1 before the name, and its result
    // is multiplied by n, so fact(5) = 5 * 4 * 3 * 2 * 1 = 120.
    body.push({Reg{1}, 1})
        .op(op::Greater)
        .if_true("recurse")
        .push({1})
        .op(op::Return)
        .label("recurse")
        .push({Reg{1}})
        .op(op::Decrement)
        .push({1, "fact"})
        .op(op::CallFunction)
        .push({Reg{1}})
        .op(op::Multiply)
        .op(op::Return);
    ActionWriter a;
    // Two registers so that register 1 can hold n. The suppress flags keep the call from setting
    // up this, arguments or super.
    a.define_function2("fact", 2, kSuppressThis | kSuppressArguments | kSuppressSuper, {{1, "n"}}, body)
        .push({"r", 5, 1, "fact"})
        .op(op::CallFunction)
        .op(op::SetVariable);
    return a;
}

ActionWriter method_on_object() {
    // o = new Object(); o.k = 4; o.sq = function() { return this.k * this.k }; r = o.sq();
    ActionWriter body;
    // kPreloadThis puts this into register 1, so both reads are o.k and the result is 4 * 4 = 16.
    body.push({Reg{1}, "k"}).op(op::GetMember).push({Reg{1}, "k"}).op(op::GetMember).op(op::Multiply).op(op::Return);
    ActionWriter a;
    a.push({"o", 0, "Object"})
        .op(op::NewObject)
        .op(op::SetVariable)
        .push({"o"})
        .op(op::GetVariable)
        .push({"k", 4})
        .op(op::SetMember)
        .push({"o"})
        .op(op::GetVariable)
        .push({"sq"})
        .define_function2("", 2, kPreloadThis, {}, body)
        .op(op::SetMember)
        .push({"r", 0, "o"})
        .op(op::GetVariable)
        .push({"sq"})
        .op(op::CallMethod)
        .op(op::SetVariable);
    return a;
}

ActionWriter date_parts() {
    // d = new Date(); r = h + ":" + m + ":" + s + "." + ms
    ActionWriter a;
    // The Date goes into register 1 and is popped off the stack. "r" is pushed here so it lies
    // under the text built next.
    a.push({0, "Date"}).op(op::NewObject).store_register(1).op(op::Pop).push({"r"});
    const char* parts[] = {"getHours", "getMinutes", "getSeconds", "getMilliseconds"};
    for (int i = 0; i < 4; ++i) {
        // Each part is concatenated onto the text so far, and a separator follows each of the
        // first three: ":" after hours and minutes, "." after seconds. Parts are not zero-padded,
        // so 06:32:03.456 reads 6:32:3.456.
        a.push({0, Reg{1}, parts[i]}).op(op::CallMethod);
        if (i > 0) a.op(op::Add2);
        if (i < 3) a.push({i == 2 ? "." : ":"}).op(op::Add2);
    }
    a.op(op::SetVariable);
    return a;
}

ActionWriter constants_and_stack() {
    ActionWriter a;
    // Stack trace: r x; duplicate gives r x x; Add2 gives r "xx"; pushing 1 and swapping gives r 1
    // "xx"; Add2 then concatenates to "1xx" because one side is a string.
    a.constant_pool({"r", "x"})
        .push({Const{0}, Const{1}})
        .op(op::PushDuplicate)
        .op(op::Add2)
        .push({1})
        .op(op::StackSwap)
        .op(op::Add2)
        .op(op::SetVariable);
    return a;
}

ActionWriter paths() {
    // _root.q = 9; /kid:v = 2; r = q + kid.v + "/" + _root.kid._x
    ActionWriter a;
    // q is 9 on the root and kid.v is 2, so the numbers add to 11 before "/" turns the rest into
    // string concatenation. kid is placed 100 twips to the right, so its _x reads 5 pixels, giving
    // "11/5".
    a.push({"_root.q", 9})
        .op(op::SetVariable)
        .push({"/kid:v", 2})
        .op(op::SetVariable)
        .push({"r", "q"})
        .op(op::GetVariable)
        .push({"kid.v"})
        .op(op::GetVariable)
        .op(op::Add2)
        .push({"/"})
        .op(op::Add2)
        .push({"_root.kid._x"})
        .op(op::GetVariable)
        .op(op::Add2)
        .op(op::SetVariable);
    return a;
}

ActionWriter float_and_constant16() {
    // Push types the writer does not emit itself: 1 (float 2.5) and 9 (constant16).
    ActionWriter a;
    // Each push entry is a type byte followed by its data, and type 9 carries a two-byte
    // little-endian index into the constant pool. The first push sets "half" to the float. The
    // second names r and "half" (type 0, a zero-terminated string) for GetVariable to read back.
    a.constant_pool({"r", "half"})
        .raw(op::Push, {9, 1, 0, 1, 0x00, 0x00, 0x20, 0x40})
        .op(op::SetVariable)
        .raw(op::Push, {9, 0, 0, 0, 'h', 'a', 'l', 'f', 0})
        .op(op::GetVariable)
        .op(op::SetVariable);
    return a;
}

ActionWriter get_property() {
    ActionWriter a;
    // GetProperty pops the property index and then the target. Index 0 is _x (5 pixels) and index
    // 13 is _name ("kid"), and Add2 joins them as "5kid".
    a.push({"r", "kid", 0}).op(op::GetProperty).push({"kid", 13}).op(op::GetProperty).op(op::Add2).op(op::SetVariable);
    return a;
}

TEST(Avm1, ComputesValues) {
    Case cases[] = {
        {"add numbers", set_r({2, 3.5}, op::Add2), "5.5"},
        {"add string", set_r({"a", 1}, op::Add2), "a1"},
        {"subtract", set_r({2, 5}, op::Subtract), "-3"},
        {"divide", set_r({7, 2}, op::Divide), "3.5"},
        {"multiply", set_r({1.5, 4}, op::Multiply), "6"},
        {"modulo", set_r({7, 3}, op::Modulo), "1"},
        {"less", set_r({1, 2}, op::Less2), "true"},
        {"greater", set_r({1, 2}, op::Greater), "false"},
        {"loose equality", set_r({1, "1"}, op::Equals2), "true"},
        {"strict equality", set_r({1, "1"}, op::StrictEquals), "false"},
        {"undefined equals null", set_r({UndefinedV{}, NullV{}}, op::Equals2), "true"},
        {"and", set_r({true, false}, op::And), "false"},
        {"or", set_r({true, false}, op::Or), "true"},
        {"increment", set_r({41}, op::Increment), "42"},
        {"not", set_r({0}, op::Not), "true"},
        {"typeof", set_r({NullV{}}, op::TypeOf), "null"},
        {"loop with If and Jump", sum_loop(), "55"},
        {"function with parameters", function_call(), "5"},
        {"recursion in registers", factorial(), "120"},
        {"method with this", method_on_object(), "16"},
        {"constants and stack ops", constants_and_stack(), "1xx"},
        {"local time from the injected clock", date_parts(), "6:32:3.456"},
        {"paths", paths(), "11/5"},
        {"float and constant16 pushes", float_and_constant16(), "2.5"},
        {"GetProperty _x and _name", get_property(), "5kid"},
    };
    // 01:02:03.456 UTC in a zone 5 h 30 min ahead.
    const std::int64_t utc = (3600 + 2 * 60 + 3) * 1000 + 456;
    // Every row gets its own harness with a sprite named kid placed 100 twips to the right. The
    // clock is fixed at 3,723,456 ms past the epoch in a zone 19,800 s ahead, so local time is
    // 06:32:03.456.
    for (auto& c : cases) {
        TimelineWriter kid;
        kid.show_frame();
        ScriptHarness h(script_movie(c.code, {define_sprite(2, kid), place(1, 2, translate(100, 0), "kid")}),
                        fixed_clock(utc, 5 * 3600 + 1800));
        EXPECT_EQ(h.frame(), "") << c.what;
        EXPECT_EQ(h.var("r"), c.expected) << c.what;
    }
}

TEST(Avm1, DateMethodsAcrossMidnightAndDays) {
    // 2024-02-29 23:59:59 UTC is already 1 March 01:59:59 two hours east.
    const std::int64_t utc = 1709251199000;
    ActionWriter a;
    a.push({0, "Date"}).op(op::NewObject).store_register(1).op(op::Pop).push({"r"});
    const char* parts[] = {"getFullYear", "getMonth", "getDate", "getDay", "getHours", "getTimezoneOffset"};
    // Parts are joined with single spaces. Local time is 1 March 2024, 01:59:59, so getMonth gives
    // 2 because months count from 0. getDay gives 5, and getTimezoneOffset gives -120 minutes,
    // negative for east of UTC.
    for (int i = 0; i < 6; ++i) {
        a.push({0, Reg{1}, parts[i]}).op(op::CallMethod);
        if (i > 0) a.op(op::Add2);
        if (i < 5) a.push({" "}).op(op::Add2);
    }
    a.op(op::SetVariable);
    ScriptHarness h(script_movie(a), fixed_clock(utc, 7200));
    ASSERT_EQ(h.frame(), "");
    EXPECT_EQ(h.var("r"), "2024 2 1 5 1 -120");
}

TEST(Avm1, EnterFrameHandlerRunsEachFrameAfterTheFirst) {
    // n = 0; this.onEnterFrame = function() { n++; }; stop();
    ActionWriter body;
    // The handler is attached during the first frame, so it runs only on each of the three later
    // frames: n reaches 3 after four frames.
    body.push({"n", "n"}).op(op::GetVariable).op(op::Increment).op(op::SetVariable);
    ActionWriter a;
    a.push({"n", 0})
        .op(op::SetVariable)
        .push({"this"})
        .op(op::GetVariable)
        .push({"onEnterFrame"})
        .define_function("", {}, body)
        .op(op::SetMember)
        .op(op::Stop);
    ScriptHarness h(script_movie(a));
    for (int i = 0; i < 4; ++i) ASSERT_EQ(h.frame(), "");
    EXPECT_EQ(h.var("n"), "3");
}

// Root timeline of three frames, each with a script that appends its number.
std::vector<std::uint8_t> three_frames(const ActionWriter& first_extra) {
    MovieWriter m(7, 100, 100, 12);
    for (int f = 1; f <= 3; ++f) {
        ActionWriter a;
        a.push({"trail", "trail"}).op(op::GetVariable).push({f}).op(op::Add2).op(op::SetVariable);
        if (f == 1) {
            // first_extra goes into frame 1 before that frame's append, so trail is initialised
            // before the first digit is added.
            m.add(do_action(first_extra.bytes()));
        }
        m.add(do_action(a.bytes()));
        m.show_frame();
    }
    return m.finish(false);
}

TEST(Avm1, TimelineControl) {
    struct TimelineCase {
        const char* what;
        ActionWriter first;  // runs once at frame 1
        int frames;
        const char* trail;
        int current;  // 1-based frame at the end
    };
    // if (trail == undefined) trail = "";
    ActionWriter init;
    // Frame 1's script runs again on every loop, so trail is set only when it is undefined;
    // resetting it each time would lose the earlier digits.
    init.push({"trail"})
        .op(op::GetVariable)
        .push({UndefinedV{}})
        .op(op::Equals2)
        .op(op::Not)
        .if_true("set")
        .push({"trail", ""})
        .op(op::SetVariable)
        .label("set");
    ActionWriter stop_at_first = init;
    stop_at_first.op(op::Stop);
    ActionWriter goto_third = init;
    goto_third.push({3}).goto_frame2(false);
    ActionWriter goto_label_play = init;
    goto_label_play.goto_frame(1).op(op::Play);
    // A goto run from frame 1 lets frame 1's remaining script add its digit first, then runs the
    // target frame's script in the same frame() call. goto_frame takes a zero-based index, so
    // goto_frame(1) targets frame 2. That case reads 1, 2 in the first call, then 3, 1, 2 by the
    // third.
    TimelineCase cases[] = {
        {"plays and loops", init, 5, "12312", 2},
        {"stop keeps the playhead", stop_at_first, 4, "1", 1},
        {"gotoAndStop(3) runs frame 3 once", goto_third, 4, "13", 3},
        {"goto frame 2 and play", goto_label_play, 3, "12312", 2},
    };
    for (auto& c : cases) {
        ScriptHarness h(three_frames(c.first));
        for (int i = 0; i < c.frames; ++i) ASSERT_EQ(h.frame(), "") << c.what;
        EXPECT_EQ(h.var("trail"), c.trail) << c.what;
        // current_frame is zero-based, hence the + 1.
        EXPECT_EQ(h.stage().root().current_frame + 1, c.current) << c.what;
    }
}

TEST(Avm1, ScriptSetPropertiesWinOverTheTimeline) {
    // Two clips move on frame 2 by the timeline; a script moved "held" on frame 1.
    TimelineWriter kid;
    kid.show_frame();
    MovieWriter m(7, 100, 100, 12);
    m.add(define_sprite(2, kid));
    m.add(place(1, 2, translate(200, 0), "held"));
    m.add(place(2, 2, translate(200, 0), "free"));
    ActionWriter a;
    // held gets _x = 50 through SetMember and a rotation of 45 through SetProperty index 10. The
    // move tags on frame 2 must then leave held alone while free moves to 600 twips, which is 30
    // pixels.
    a.push({"held"})
        .op(op::GetVariable)
        .push({"_x", 50})
        .op(op::SetMember)
        .push({"held", 10, 45})
        .op(op::SetProperty);  // _rotation
    m.add(do_action(a.bytes()));
    m.show_frame();
    // Move-only placements: the depth picks the existing instance, and only its matrix changes.
    for (int depth : {1, 2}) {
        Place p;
        p.depth = static_cast<std::uint16_t>(depth);
        p.move = true;
        p.matrix = translate(600, 0);
        m.add(place_object(p));
    }
    ActionWriter stop;
    stop.op(op::Stop);
    m.add(do_action(stop.bytes()));
    m.show_frame();
    ScriptHarness h(m.finish(false));
    ASSERT_EQ(h.frame(), "");
    ASSERT_EQ(h.frame(), "");
    EXPECT_EQ(h.var("held._x"), "50");
    EXPECT_EQ(h.var("held._rotation"), "45");
    EXPECT_EQ(h.var("free._x"), "30");
}

TEST(Avm1, LoopingBackKeepsInstancesAndTheirScriptState) {
    TimelineWriter kid;
    kid.show_frame();
    MovieWriter m(6, 100, 100, 12);  // version 6: undefined counts as 0
    m.add(define_sprite(2, kid));
    m.add(place(1, 2, {}, "c"));
    ActionWriter a;
    // Increments c.count on every pass through frame 1. c is placed once and must be the same
    // instance after each loop, or the count would restart.
    a.push({"c.count", "c.count"}).op(op::GetVariable).op(op::Increment).op(op::SetVariable);
    m.add(do_action(a.bytes()));
    m.show_frame();
    m.show_frame();
    ScriptHarness h(m.finish(false));
    for (int i = 0; i < 5; ++i) ASSERT_EQ(h.frame(), "");
    EXPECT_EQ(h.var("c.count"), "3");  // frames 1, 1, 1 of five frames over a two-frame loop
}

}  // namespace
}  // namespace tavrin::swf::testing
