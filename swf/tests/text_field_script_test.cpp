// Text fields made and styled by scripts, as a table of scripts and the
// value they leave in `r`; a field's background drawn in its colour; and
// a field of megabytes of HTML.
#include "tests/script_harness.h"
#include "tools/media_writer.h"

namespace tavrin::swf::testing {
namespace {

// f = createTextField("f", 1, 10, 20, 30, 40) on the root, then `then`.
ActionWriter with_field(const std::function<void(ActionWriter&)>& then) {
    ActionWriter a;
    // createTextField's six arguments are pushed last first (height 40 down to name "f"), then
    // their count, the object and the method name; the first "f" stays beneath them as the name
    // SetVariable stores the call's result under.
    a.push({"f", 40, 30, 20, 10, 1, "f", 6, "this"}).op(op::GetVariable).push({"createTextField"});
    // Storing the returned field only yields a field when the movie's version returns one, which
    // is why every movie here is version 8.
    a.op(op::CallMethod).op(op::SetVariable);
    // The caller's steps run after f is set, so they can read and write it by name.
    then(a);
    return a;
}

// r = f.<a> + "," + f.<b>
void read2(ActionWriter& a, const char* obj, const char* m1, const char* m2) {
    // "r" goes first so it is left under both reads as the target name; Add2 joins f.m1 with ",",
    // then with f.m2.
    a.push({"r", obj}).op(op::GetVariable).push({m1}).op(op::GetMember).push({","}).op(op::Add2);
    a.push({obj}).op(op::GetVariable).push({m2}).op(op::GetMember).op(op::Add2).op(op::SetVariable);
}

void set(ActionWriter& a, const char* obj, const char* member, PushValue v) {
    // Object, then member name and value, the order SetMember takes them from the stack.
    a.push({obj}).op(op::GetVariable).push({member, v}).op(op::SetMember);
}

// One script and the text `r` should hold afterwards, as the harness prints it; `what` names the
// failure.
struct Case final {
    const char* what;
    ActionWriter code;
    const char* expected;
};

TEST(SwfScriptTextFields, MadeStyledAndRead) {
    std::vector<Case> cases = {
        {"returned from SWF 8 on, placed and sized", with_field([](ActionWriter& a) { read2(a, "f", "_x", "_width"); }),
         "10,30"},
        {"colours", with_field([](ActionWriter& a) {
             set(a, "f", "backgroundColor", 0x123456);
             set(a, "f", "borderColor", 0xFF);
             // 0x123456 reads back as the number 1193046, and 0xFF as 255.
             read2(a, "f", "backgroundColor", "borderColor");
         }),
         "1193046,255"},
        {"htmlText turns html on", with_field([](ActionWriter& a) {
             set(a, "f", "htmlText", "<b>hi</b>");
             read2(a, "f", "html", "text");
         }),
         "true,<b>hi</b>"},
        {"embedFonts set and read", with_field([](ActionWriter& a) {
             set(a, "f", "embedFonts", true);
             read2(a, "f", "embedFonts", "multiline");
         }),
         "true,false"},
        {"a field's width is its box", with_field([](ActionWriter& a) {
             set(a, "f", "_width", 100);
             read2(a, "f", "_width", "_xscale");
         }),
         "100,100"},
        {"TextFormat set and read back", with_field([](ActionWriter& a) {
             a.push({"t", 0, "TextFormat"}).op(op::NewObject).op(op::SetVariable);
             set(a, "t", "size", 20);
             set(a, "t", "align", "center");
             a.push({"t"}).op(op::GetVariable).push({1, "f"}).op(op::GetVariable).push({"setTextFormat"});
             // Pop drops setTextFormat's return value so nothing is left on the stack.
             a.op(op::CallMethod).op(op::Pop);
             a.push({"g", 0, "f"}).op(op::GetVariable).push({"getTextFormat"}).op(op::CallMethod).op(op::SetVariable);
             read2(a, "g", "size", "align");
         }),
         "20,center"},
        {"unset TextFormat fields change nothing", with_field([](ActionWriter& a) {
             a.push({"t", 0, "TextFormat"}).op(op::NewObject).op(op::SetVariable);
             a.push({"t"}).op(op::GetVariable).push({1, "f"}).op(op::GetVariable).push({"setTextFormat"});
             a.op(op::CallMethod).op(op::Pop);
             a.push({"g", 0, "f"}).op(op::GetVariable).push({"getTextFormat"}).op(op::CallMethod).op(op::SetVariable);
             // An empty TextFormat changes nothing, so the field's own size 12 and colour 0 come
             // back.
             read2(a, "g", "size", "color");
         }),
         "12,0"},
    };
    // Each case builds its own movie and harness, so no script state carries from one case to the
    // next.
    for (auto& c : cases) {
        MovieWriter m(8, 100, 100, 12);
        m.add(do_action(c.code.bytes()));
        m.show_frame();
        ScriptHarness h(m.finish(false));
        // frame() returns the stage's or the script machine's error text, so an empty string means
        // both ran clean.
        EXPECT_EQ(h.frame(), "") << c.what;
        EXPECT_EQ(h.var("r"), c.expected) << c.what;
    }
}

TEST(SwfScriptTextFields, BackgroundAndBorderInTheirColours) {
    auto code = with_field([](ActionWriter& a) {
        set(a, "f", "background", true);
        set(a, "f", "backgroundColor", 0x00FF00);
        set(a, "f", "border", true);
        set(a, "f", "borderColor", 0xFF0000);
    });
    Image img = draw_movie(movie(100, 100, {do_action(code.bytes())}, 8), 100, 100);
    // The box spans x 10 to 40 and y 20 to 60, so (25,40) lies inside it.
    EXPECT_TRUE(pixel_is(img, 25, 40, {0, 255, 0, 255}));      // inside the box at (10,20) 30x40
    EXPECT_TRUE(pixel_is(img, 40, 40, {255, 0, 0, 255}, 60));  // its right edge
    EXPECT_TRUE(pixel_is(img, 5, 5, {0, 0, 0, 0}));
}

// Ten megabytes of HTML in a field: the movie plays and draws the field's
// first characters without reading past what it can show.
TEST(SwfScriptTextFields, MegabytesOfHtmlAreCut) {
    EditText t;
    t.id = 1;
    // 2000 by 400 twips is 100 by 20 px, the whole picture.
    t.bounds = {0, 2000, 0, 400};
    t.html = true;
    t.border = true;
    t.text = "<p>x</p>";
    while (t.text.size() < (10u << 20)) t.text += t.text;
    auto p = load(movie(100, 20, {define_edit_text(t), place(1, 1)}));
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->advance_frame().ok());
    Image img(100, 20);
    img.draw(*p);
    // A tolerance of 255 takes any colour, so the next line's alpha check is what shows the pixel
    // was drawn.
    EXPECT_TRUE(pixel_is(img, 50, 10, {255, 255, 255, 255}, 255));  // drawn (the box's background)
    EXPECT_EQ(img.at(50, 10).a, 255);
}

}  // namespace
}  // namespace tavrin::swf::testing
