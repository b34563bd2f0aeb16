// The forms runtime through the fake platform: repaints, timers, input
// routing, focus and buttons, and the end of the process.
#include <gtest/gtest.h>

#include "fake_app.h"
#include "tavrin/forms/command_button.h"
#include "tavrin/forms/form.h"
#include "tavrin/forms/image.h"
#include "tavrin/forms/label.h"
#include "tavrin/forms/list_box.h"
#include "tavrin/forms/picture_box.h"
#include "tavrin/forms/runtime_error.h"
#include "tavrin/forms/timer.h"

namespace tavrin::testing {
namespace {

using platform::EventType;

class TestForm final : public forms::Form {
public:
    // Every listed control first gets the origin and 1500 twips square, which is 100 pixels, since
    // 6000 twips for 400 pixels makes 15 twips a pixel. The box then moves to x = 200 px, the
    // button goes inside it at 20 px square, and the image moves to (10, 10) px so that the label
    // overlaps it.
    explicit TestForm(forms::Application& app) : forms::Form(app, "frmTest") {
        design_client_width = 6000;  // 400 x 300 pixels
        design_client_height = 4500;
        for (auto* c : std::initializer_list<forms::Control*>{&box, &button, &top_label, &bottom_image}) {
            c->Left = 0;
            c->Top = 0;
            c->Width = 1500;
            c->Height = 1500;
        }
        button.place_in(box);
        button.Width = 300;
        button.Height = 300;
        box.Left = 3000;
        bottom_image.Left = 150;
        bottom_image.Top = 150;
        // At 1000 ms the first tick falls due one virtual second after SetUp.
        tick.Interval = 1000;
    }
    forms::PictureBox box{*this, "box"};
    forms::CommandButton button{*this, "button"};
    forms::Label top_label{*this, "top_label"};
    forms::ImageBox bottom_image{*this, "bottom_image"};
    forms::Timer tick{*this, "tick"};
};

class FormsRuntime : public FakeApp {
protected:
    // Shows the form and pumps once so that its first full paint is over. It then clears the
    // recorded paints and draw operations, so each test sees only what its own steps cause.
    void SetUp() override {
        form.Show();
        app.pump();
        fake.paints.clear();
        fake.ops.clear();
    }
    platform::WindowHandle hwnd() { return form.hWnd(); }
    // This is a member of the derived fixture, so it is built after the base class's app, which
    // its constructor needs.
    TestForm form{app};
};

TEST_F(FormsRuntime, SettingAPropertyToItsValueRepaintsNothing) {
    // This first change must paint exactly once, which proves that paints are recorded before the
    // test looks for none.
    form.top_label.Caption = "x";
    app.pump();
    ASSERT_EQ(fake.paints.size(), 1u);
    fake.paints.clear();
    form.top_label.Caption = "x";
    form.top_label.Left = 0;
    form.top_label.ForeColor = form.top_label.ForeColor.get();
    app.pump();
    EXPECT_TRUE(fake.paints.empty());
}

TEST_F(FormsRuntime, AMoveRepaintsTheOldAndTheNewPlaceOnly) {
    form.top_label.Left = form.top_label.Left - 30;  // two pixels left
    app.pump();
    ASSERT_FALSE(fake.paints.empty());
    // The label moves from x 0..100 to -2..98 px. The new place, clipped at the window's left
    // edge, lies inside the old one, so the union of every painted rect must be exactly the old
    // square.
    platform::PixelRect all{};
    for (auto& r : fake.paints) all = platform::unite(all, r);
    EXPECT_EQ(all, (platform::PixelRect{0, 0, 100, 100}));  // the old place, clipped to the window
}

TEST_F(FormsRuntime, TimersFireOnVirtualTimeAndStopAtIntervalZero) {
    int ticks = 0;
    form.tick.on_timer = [&] { ++ticks; };
    advance(999);
    EXPECT_EQ(ticks, 0);
    advance(1);
    EXPECT_EQ(ticks, 1);
    // From 1000 to 4000 ms, advance stops at 2000, 3000 and 4000, so three more ticks make 4.
    advance(3000);
    EXPECT_EQ(ticks, 4);
    form.tick.Interval = 0;
    // Ten seconds with Interval 0 must add no tick.
    advance(10000);
    EXPECT_EQ(ticks, 4);
    // Setting an interval starts the count anew.
    form.tick.Interval = 500;
    advance(499);
    EXPECT_EQ(ticks, 4);
    advance(1);
    EXPECT_EQ(ticks, 5);
}

// Captions a label will show later are readied in its font and width as
// idle work, one a piece, and only once the label has been painted: the
// first frame waits for none of them. Then the loop has nothing to wake for.
TEST_F(FormsRuntime, ALabelReadiesLaterCaptionsOneAPieceAfterItsFirstPaint) {
    // With the timer stopped, only idle work can wake the loop, which the last check relies on.
    form.tick.Interval = 0;
    // Hidden, the label is never painted, so a whole second passes with nothing readied.
    form.top_label.Visible = false;
    form.top_label.FontSize = 20;
    const std::vector<std::string> later = {"one", "two", "three"};
    form.top_label.prepare_captions(later);
    advance(1000);
    EXPECT_TRUE(fake.prepared.empty());
    form.top_label.Visible = true;
    app.pump();
    // Painted now, yet nothing is readied: the first frame did not wait for the captions.
    EXPECT_TRUE(fake.prepared.empty());
    advance(forms::Application::kIdlePieceEveryMs);
    EXPECT_EQ(fake.prepared.size(), 1u);
    // Five more pieces are offered but only two captions remain, so the count stops at three.
    advance(forms::Application::kIdlePieceEveryMs * 5);
    ASSERT_EQ(fake.prepared.size(), later.size());
    for (std::size_t i = 0; i < later.size(); ++i) {
        EXPECT_EQ(fake.prepared[i].text.utf8, later[i]);
        EXPECT_EQ(fake.prepared[i].text.font.size_pt, 20.0f);
        // Each caption is readied at 20 points for the label's current pixel width.
        EXPECT_EQ(fake.prepared[i].wrap_width, form.top_label.pixel_rect().w);
    }
    EXPECT_FALSE(app.next_due().has_value());
}

TEST_F(FormsRuntime, DrawnControlsPaintBottomUpAndWindowsAboveThem) {
    auto picture = std::make_shared<platform::Image>();
    picture->width = picture->height = 2;
    picture->pixels.assign(4, 0xFF00FF00u);
    // Stretched over its 100-pixel box, the 2x2 picture gives one Image operation to find.
    form.bottom_image.Stretch = true;
    form.bottom_image.set_picture(picture);
    form.top_label.Caption = "top";
    // Dirtying the whole 400 x 300 window makes every control redraw in one pump.
    form.invalidate({0, 0, 400, 300});
    app.pump();
    // Each index is the last matching operation. The box is recognised by a fill of exactly its
    // pixel rect.
    int image_at = -1, text_at = -1, box_at = -1;
    for (int i = 0; i < static_cast<int>(fake.ops.size()); ++i) {
        const auto& op = fake.ops[i];
        if (op.kind == platform::DrawOp::Image) image_at = i;
        if (op.kind == platform::DrawOp::Text && op.text == "top") text_at = i;
        if (op.kind == platform::DrawOp::Fill && op.rect == form.box.pixel_rect()) box_at = i;
    }
    ASSERT_GE(image_at, 0);
    ASSERT_GE(text_at, 0);
    ASSERT_GE(box_at, 0);
    EXPECT_LT(image_at, text_at);  // the label is above the image
    EXPECT_LT(text_at, box_at);    // windows lie above drawn controls
}

TEST_F(FormsRuntime, TheBackColourIsLeftOutOnlyUnderAnOpaqueStretchedPicture) {
    // bottom_image is 100 x 100 px at (10, 10).
    struct Case {
        const char* what;
        std::uint32_t pixel;
        bool stretch;
        platform::PixelRect dirty;
        bool filled;
    };
    // Only the first case skips the fill: every pixel is opaque, the picture is stretched over the
    // 100-pixel box at (10, 10), and the dirty area is inside it. The area from (0, 0) sticks out
    // of the box, the alpha 0x80 pixel lets the back colour through, and a 2x2 picture at natural
    // size covers only pixels 10..11 on each axis.
    const Case cases[] = {
        {"opaque, stretched, area inside", 0xFF00FF00u, true, {20, 20, 50, 50}, false},
        {"opaque, stretched, area reaching out", 0xFF00FF00u, true, {0, 0, 50, 50}, true},
        {"see-through pixel", 0x8000FF00u, true, {20, 20, 50, 50}, true},
        {"natural size", 0xFF00FF00u, false, {12, 12, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto picture = std::make_shared<platform::Image>();
        picture->width = picture->height = 2;
        picture->pixels = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, c.pixel};
        form.bottom_image.Stretch = c.stretch;
        form.bottom_image.set_picture(picture);
        // Back at 100 px, the box covers the dirty pixel (12, 12), while the unstretched picture
        // does not.
        if (!c.stretch) form.bottom_image.Width = form.bottom_image.Height = 1500;
        app.pump();
        // Clearing after the first pump keeps only the repaint of the dirty rect.
        fake.ops.clear();
        form.invalidate(c.dirty);
        app.pump();
        bool filled = false;
        // Only a fill of exactly the dirty rect counts as the back colour.
        for (const auto& op : fake.ops) filled = filled || (op.kind == platform::DrawOp::Fill && op.rect == c.dirty);
        EXPECT_EQ(filled, c.filled);
    }
}

TEST_F(FormsRuntime, MousePositionsAreTwipsFromTheControlThatRaisedThem) {
    float got_x = -1, got_y = -1;
    std::string who;
    form.top_label.on_mouse_move = [&](int, int, float x, float y) { who = "label", got_x = x, got_y = y; };
    form.on_mouse_move = [&](int, int, float x, float y) { who = "form", got_x = x, got_y = y; };
    // The image handler sets no coordinates, so choosing it wrongly would also leave stale
    // positions.
    form.bottom_image.on_mouse_move = [&](int, int, float, float) { who = "image"; };
    form.box.on_mouse_move = [&](int, int, float x, float y) { who = "box", got_x = x, got_y = y; };

    struct Case {
        int x, y;
        const char* who;
        float tx, ty;
    };
    // Expected twips are pixels times 15, counted from the corner of the control that receives the
    // event.
    const Case cases[] = {
        {5, 7, "label", 75, 105},  // the label lies above the image it overlaps
        {150, 200, "form", 2250, 3000},
        {230, 50, "box", 3450 - 3000, 750},  // a window of its own, from its own corner
    };
    for (const auto& c : cases) {
        fake.post(mouse(EventType::MouseMove, hwnd(), c.x, c.y));
        app.pump();
        EXPECT_EQ(who, c.who) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(got_x, c.tx);
        EXPECT_FLOAT_EQ(got_y, c.ty);
    }
}

TEST_F(FormsRuntime, EnterAndEscPressTheDefaultAndCancelButtonsOtherKeysGoToTheFocus) {
    int clicks = 0, form_keys = 0;
    form.button.on_click = [&] { ++clicks; };
    form.on_key_down = [&](int&, int) { ++form_keys; };
    form.on_key_press = [&](int&) { ++form_keys; };
    form.button.Default = true;
    ASSERT_EQ(form.ActiveControl(), &form.box);  // first in tab order
    // With the box focused, Enter still clicks the Default button.
    press_key(hwnd(), platform::vk::Return, 13);
    EXPECT_EQ(clicks, 1);
    press_key(hwnd(), platform::vk::Escape, 27);
    EXPECT_EQ(clicks, 1);  // no cancel button yet
    form.button.Cancel = true;
    press_key(hwnd(), platform::vk::Escape, 27);
    EXPECT_EQ(clicks, 2);
    // form_keys staying 0 shows that none of the keys so far, Enter and Esc included, reached the
    // form's own handlers.
    press_key(hwnd(), 'A', 'a');
    EXPECT_EQ(form_keys, 0);  // the focused control has it
    form.SetFocus(form.button);
    // Space clicks the button that has the focus.
    press_key(hwnd(), platform::vk::Space, ' ');
    EXPECT_EQ(clicks, 3);
}

TEST_F(FormsRuntime, AClickIsDownAndUpOnTheSameControlAndTwoMakeADoubleClick) {
    std::vector<std::string> seen;
    form.on_mouse_down = [&](int b, int, float, float) { seen.push_back("down" + std::to_string(b)); };
    form.on_click = [&] { seen.push_back("click"); };
    form.on_dbl_click = [&] { seen.push_back("dbl"); };
    for (int i = 0; i < 2; ++i) {
        fake.post(mouse(EventType::MouseDown, hwnd(), 150, 200, 1));
        fake.post(mouse(EventType::MouseUp, hwnd(), 150, 200, 1));
        // advance pumps the posted pair. At 100 ms apart, the second down counts as a double
        // click, which takes the place of a second click.
        advance(100);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"down1", "click", "down1", "dbl"}));
}

TEST_F(FormsRuntime, ListIndexRefusesRowsThatDoNotExist) {
    forms::ListBox list(form, "list");
    list.AddItem("a");
    list.AddItem("b");
    // No row is selected after AddItem, so Text is empty.
    EXPECT_EQ(list.Text(), "");
    list.ListIndex = 1;
    EXPECT_EQ(list.Text(), "b");
    // 2 is one past the last row and -2 lies below any index; both throw, and the index stays at
    // 1.
    EXPECT_THROW(list.ListIndex = 2, forms::RuntimeError);
    EXPECT_THROW(list.ListIndex = -2, forms::RuntimeError);
    EXPECT_EQ(list.ListIndex, 1);
}

TEST_F(FormsRuntime, TheLoopEndsWhenTheLastFormIsUnloaded) {
    // The first tick unloads the only form, which must end run with 0.
    form.tick.on_timer = [&] { form.Unload(); };
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(app.any_form_loaded());
    // The window destroyed last is gone from the fake platform's windows.
    EXPECT_EQ(fake.windows.count(fake.destroyed.back()), 0u);
}

TEST_F(FormsRuntime, AnUnhandledRunTimeErrorEndsTheProgram) {
    // The error escapes the timer handler. run must report it once, with its number and text, and
    // return 1.
    form.tick.on_timer = [] { throw forms::RuntimeError(5, "Invalid procedure call"); };
    EXPECT_EQ(app.run(), 1);
    ASSERT_EQ(fake.errors_reported.size(), 1u);
    EXPECT_NE(fake.errors_reported[0].find("Run-time error '5'"), std::string::npos);
    EXPECT_NE(fake.errors_reported[0].find("Invalid procedure call"), std::string::npos);
}

}  // namespace
}  // namespace tavrin::testing
