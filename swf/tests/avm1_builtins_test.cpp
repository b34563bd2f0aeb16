// The String methods, the global conversions and `with`, as tables of
// script expressions and the text they leave in a variable.
#include "tests/script_harness.h"

namespace tavrin::swf::testing {
namespace {

// r = self.method(args...)
ActionWriter method(PushValue self, const char* name, std::vector<PushValue> args) {
    // Stack order matters here. "r" goes in first so it lies under the call's result for
    // SetVariable, which pops the value and then the name. CallMethod pops the method name, the
    // object and the argument count, then that many arguments, the first popped being the first
    // argument.
    ActionWriter a;
    a.push({"r"});
    // Reversed so the first argument ends up nearest the top: method("abc", "charAt", {1}) pushes
    // "r", 1, 1, "abc", "charAt".
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.push({*it});
    a.push({static_cast<int>(args.size())}).push({self, name}).op(op::CallMethod).op(op::SetVariable);
    return a;
}

// r = name(args...)
ActionWriter global(const char* name, std::vector<PushValue> args) {
    // Same layout as method but with no object: CallFunction pops the function name, then the
    // count, then the arguments, first argument first.
    ActionWriter a;
    a.push({"r"});
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.push({*it});
    a.push({static_cast<int>(args.size()), name}).op(op::CallFunction).op(op::SetVariable);
    return a;
}

// r = s.split(sep).length + "|" + s.split(sep)[index]
ActionWriter split(const char* s, PushValue sep, int index, std::optional<int> limit = {}) {
    ActionWriter a;
    a.push({"r"});
    // The limit is the second argument, so it goes in below the separator and the count becomes 2.
    if (limit) a.push({*limit});
    // StoreRegister leaves the array on the stack, hence the Pop. Register 1 then feeds both the
    // length and the indexed piece. For split("a,b,,c", ",", 2) the array has four pieces and
    // piece 2 is empty, giving "4|".
    a.push({sep, limit ? 2 : 1, s, "split"})
        .op(op::CallMethod)
        .store_register(1)
        .op(op::Pop)
        .push({Reg{1}, "length"})
        .op(op::GetMember)
        .push({"|"})
        .op(op::Add2)
        .push({Reg{1}, std::to_string(index)})
        .op(op::GetMember)
        .op(op::Add2)
        .op(op::SetVariable);
    return a;
}

// One table row: what labels a failure and expected is the text of r afterwards. version is the
// SWF version the movie is written with, so a row can pin behaviour that changes between versions.
struct Case {
    const char* what;
    ActionWriter code;
    const char* expected;
    int version = 7;
};

// Each case gets a fresh one-frame movie and harness, so variables from one case never reach the
// next. h.frame() must return empty text before r is read.
void run_cases(std::vector<Case>& cases) {
    for (auto& c : cases) {
        MovieWriter m(c.version, 100, 100, 12);
        m.add(do_action(c.code.bytes()));
        m.show_frame();
        ScriptHarness h(m.finish(false));
        EXPECT_EQ(h.frame(), "") << c.what;
        EXPECT_EQ(h.var("r"), c.expected) << c.what;
    }
}

TEST(Avm1Builtins, StringMethods) {
    // Rows without a fourth field run at version 7. The two-byte sequence in "h\xC3\xA9llo" counts
    // as one character from version 6, so the first "l" is found at 2 there. In version 5, where
    // indexes count bytes, it is found at 3.
    std::vector<Case> cases = {
        {"indexOf", method("abcabc", "indexOf", {"c"}), "2"},
        {"indexOf from", method("abcabc", "indexOf", {"c", 3}), "5"},
        {"indexOf missing", method("abcabc", "indexOf", {"z"}), "-1"},
        {"indexOf empty", method("abc", "indexOf", {""}), "0"},
        {"lastIndexOf", method("abcabc", "lastIndexOf", {"b"}), "4"},
        {"lastIndexOf from", method("abcabc", "lastIndexOf", {"b", 3}), "1"},
        {"lastIndexOf negative start", method("abcabc", "lastIndexOf", {"b", -1}), "-1"},
        {"charAt", method("abc", "charAt", {1}), "b"},
        {"charAt past the end", method("abc", "charAt", {10}), ""},
        {"charAt fraction", method("abc", "charAt", {1.9}), "b"},
        {"charCodeAt", method("abc", "charCodeAt", {0}), "97"},
        {"charCodeAt out of range", method("abc", "charCodeAt", {-1}), "NaN"},
        {"substr from the end", method("abcabc", "substr", {-3, 2}), "ab"},
        {"substr to the end", method("abcabc", "substr", {1}), "bcabc"},
        {"substr negative length", method("abcabc", "substr", {1, -1}), ""},
        {"substring swaps", method("abcabc", "substring", {4, 1}), "bca"},
        {"substring clamps", method("abcabc", "substring", {-2, 2}), "ab"},
        {"slice from the end", method("abcabc", "slice", {-2}), "bc"},
        {"slice negative end", method("abcabc", "slice", {2, -2}), "ca"},
        {"slice does not swap", method("abcabc", "slice", {4, 1}), ""},
        {"toUpperCase", method("12:05 pm", "toUpperCase", {}), "12:05 PM"},
        {"toLowerCase beyond ASCII",
         method("\xC3\x84"
                "B",
                "toLowerCase", {}),
         "\xC3\xA4"
         "b"},
        {"concat", method("a", "concat", {1, true}), "a1true"},
        {"split", split("a,b,,c", ",", 3), "4|c"},
        {"split empty piece", split("a,b,,c", ",", 2), "4|"},
        {"split into characters", split("abc", "", 1), "3|b"},
        {"split without separator", split("a,b", UndefinedV{}, 0), "1|a,b"},
        {"split with a limit", split("a,b,c", ",", 1, 2), "2|b"},
        {"length counts characters", method("h\xC3\xA9llo", "charAt", {1}), "\xC3\xA9"},
        {"SWF 5 indexes bytes", method("h\xC3\xA9llo", "indexOf", {"l"}), "3", 5},
        {"SWF 6 indexes characters", method("h\xC3\xA9llo", "indexOf", {"l"}), "2", 6},
        {"fromCharCode",
         [] {
             ActionWriter a;
             // GetVariable resolves "String" to the String object. CallMethod then pops
             // "fromCharCode", that object, the count 2 and the arguments 72 and 105 in that
             // order, giving "Hi".
             a.push({"r", 105, 72, 2, "String"})
                 .op(op::GetVariable)
                 .push({"fromCharCode"})
                 .op(op::CallMethod)
                 .op(op::SetVariable);
             return a;
         }(),
         "Hi"},
        {"length property",
         [] {
             ActionWriter a;
             // GetMember pops the name and then the string. At version 7 the six-byte UTF-8 text
             // has a length of 5 characters.
             a.push({"r", "h\xC3\xA9llo", "length"}).op(op::GetMember).op(op::SetVariable);
             return a;
         }(),
         "5"},
    };
    run_cases(cases);
}

TEST(Avm1Builtins, GlobalConversions) {
    // These rows pin the parsers' edges. parseInt takes a leading zero as octal, so "08" stops
    // after the 0, and a radix of 1 gives NaN. The one version-6 row shows String(undefined)
    // giving empty text there instead of "undefined".
    std::vector<Case> cases = {
        {"parseInt stops at a non-digit", global("parseInt", {"42px"}), "42"},
        {"parseInt hex", global("parseInt", {"0x1F"}), "31"},
        {"parseInt leading zero is octal", global("parseInt", {"010"}), "8"},
        {"parseInt 08 reads only the zero", global("parseInt", {"08"}), "0"},
        {"parseInt with radix", global("parseInt", {"ff", 16}), "255"},
        {"parseInt sign and space", global("parseInt", {"  -7"}), "-7"},
        {"parseInt no digits", global("parseInt", {"z"}), "NaN"},
        {"parseInt bad radix", global("parseInt", {"12", 1}), "NaN"},
        {"parseFloat exponent", global("parseFloat", {"3.5e2x"}), "350"},
        {"parseFloat leading dot", global("parseFloat", {".5"}), "0.5"},
        {"parseFloat no digits", global("parseFloat", {"e5"}), "NaN"},
        {"parseFloat infinity", global("parseFloat", {"-Infinity"}), "-Infinity"},
        {"parseFloat is not hex", global("parseFloat", {"0x10"}), "0"},
        {"String of a number", global("String", {12.5}), "12.5"},
        {"String of undefined", global("String", {UndefinedV{}}), "undefined"},
        {"String of undefined before SWF 7", global("String", {UndefinedV{}}), "", 6},
        {"Number trims spaces", global("Number", {"  12 "}), "12"},
        {"Number of junk", global("Number", {"12a"}), "NaN"},
        {"Number of nothing", global("Number", {}), "0"},
        {"Number of true", global("Number", {true}), "1"},
        {"isNaN of text", global("isNaN", {"abc"}), "true"},
        {"isNaN of a numeric string", global("isNaN", {"12"}), "false"},
        {"isFinite of an overflow", global("isFinite", {"1e400"}), "false"},
        {"isFinite of a number", global("isFinite", {5}), "true"},
    };
    run_cases(cases);
}

TEST(Avm1Builtins, WithMakesTheObjectTheScope) {
    // o = {x: 5, y: 2}; s = "ok"; with (o) { r = x + y; x = 9; var v = 1; }
    ActionWriter body;
    // Inside with, x and y resolve to o's members, so r is 5 + 2 = 7. The assignment x = 9 writes
    // o.x and leaves the root's x undefined. The DefineLocal is outside any function, and the test
    // expects v to be readable afterwards.
    body.push({"r", "x"})
        .op(op::GetVariable)
        .push({"y"})
        .op(op::GetVariable)
        .op(op::Add2)
        .op(op::SetVariable)
        .push({"x", 9})
        .op(op::SetVariable)
        .push({"v", 1})
        .op(op::DefineLocal);
    ActionWriter a;
    // InitObject pops the count 2 and then the two name-value pairs to build o. The "s", "ok" pair
    // sits under o while With pops o as its scope.
    a.push({"o", "x", 5, "y", 2, 2})
        .op(op::InitObject)
        .op(op::SetVariable)
        .push({"s", "ok"})
        .push({"o"})
        .op(op::GetVariable)
        .with(body)
        .op(op::SetVariable);  // uses "s", "ok" only if with left the stack as it was
    ScriptHarness h(script_movie(a));
    ASSERT_EQ(h.frame(), "");
    EXPECT_EQ(h.var("r"), "7");
    EXPECT_EQ(h.var("o.x"), "9");
    EXPECT_EQ(h.var("x"), "undefined");
    EXPECT_EQ(h.var("v"), "1");
    EXPECT_EQ(h.var("s"), "ok");
}

TEST(Avm1Builtins, ReturnInsideWithEndsTheFunction) {
    // function f() { with (o) { return x; } return "after"; }  r = f();
    ActionWriter inner;
    inner.push({"x"}).op(op::GetVariable).op(op::Return);
    ActionWriter body;
    // The Return inside the with block must end f itself, so "after" is never returned and r is
    // o.x, which is 3.
    body.push({"o"}).op(op::GetVariable).with(inner).push({"after"}).op(op::Return);
    ActionWriter a;
    // Builds o = {x: 3} with a single pair, then calls f with zero arguments.
    a.push({"o", "x", 3, 1})
        .op(op::InitObject)
        .op(op::SetVariable)
        .define_function("f", {}, body)
        .push({"r", 0, "f"})
        .op(op::CallFunction)
        .op(op::SetVariable);
    ScriptHarness h(script_movie(a));
    ASSERT_EQ(h.frame(), "");
    EXPECT_EQ(h.var("r"), "3");
}

}  // namespace
}  // namespace tavrin::swf::testing
