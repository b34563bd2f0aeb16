// Buttons show their up state and nothing else; a text field in one binds
// to the timeline the button stands on; instances placed without a name are
// called "instanceN".
#include "tests/script_harness.h"
#include "tools/media_writer.h"

namespace tavrin::swf::testing {
namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kClear{0, 0, 0, 0};

struct ButtonRecord final {
    std::uint8_t states;  // 1 up, 2 over, 4 down, 8 hit
    std::uint16_t character, depth;
};

std::vector<std::uint8_t> define_button2(std::uint16_t id, const std::vector<ButtonRecord>& records) {
    BitWriter w;
    w.u16(id);
    w.u8(0);   // not a menu
    w.u16(0);  // no actions
    for (const auto& r : records) {
        w.u8(r.states);
        w.u16(r.character);
        w.u16(r.depth);
        w.matrix({});
        w.cxform({}, true);
    }
    w.u8(0);
    return tag(34, w.take());
}

std::vector<std::uint8_t> button_movie() {
    EditText field;
    field.id = 4;
    field.bounds = {0, 2000, 1200, 1800};
    field.variable = "caption";
    field.text = "unbound";
    ActionWriter code;
    code.push({"caption", "bound"}).op(op::SetVariable);
    return movie(
        100, 100,
        {rect_shape(1, 0, 0, 50, 50, kRed), rect_shape(2, 50, 0, 100, 50, {0, 0, 255, 255}), define_edit_text(field),
         define_button2(3, {{0x01, 1, 1}, {0x0E, 2, 2}, {0x01, 4, 3}}), place(1, 3), do_action(code.bytes())});
}

TEST(SwfButton, ShowsItsUpStateOnly) {
    Image img = draw_movie(button_movie(), 100, 100);
    EXPECT_TRUE(pixel_is(img, 25, 25, kRed));
    EXPECT_TRUE(pixel_is(img, 75, 25, kClear));  // over, down and hit states never show
}

TEST(SwfButton, AFieldInItBindsToItsTimelineAndUnnamedInstancesGetNames) {
    ScriptHarness h(button_movie());
    ASSERT_EQ(h.frame(), "");
    h.vm().update_bound_text();
    const auto& button = h.stage().root().children.at(1);
    EXPECT_EQ(button->name, "instance1");
    ASSERT_EQ(button->children.count(3), 1u);
    EXPECT_EQ(button->children.at(3)->text, "bound");
}

}  // namespace
}  // namespace tavrin::swf::testing
