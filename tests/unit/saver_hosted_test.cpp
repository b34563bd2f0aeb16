// The hosted start: a screen-saver host on X hands over a window of its own
// (XSCREENSAVER_WINDOW, -window-id) or the screen's window (-root).
#include <gtest/gtest.h>

#include "saver_fixture.h"

namespace tavrin::testing {
namespace {

using saver::HostRequest;

// Each case gives the arguments, the variable's value (nullptr when unset) and the expected
// request. The variable names the window for a bare or -root start, and an empty variable counts
// as unset, so -root falls back to the screen. A --window-id number outranks the variable, and a
// --window-id with no number still asks for a hosted start with an empty window, which the
// start-up then refuses with status two. Switches match by case, so -ROOT asks for nothing.
TEST(HostedCommandLine, HostSwitchesAndTheVariableAskForAHostedStart) {
    struct Case {
        const char* args;
        const char* variable;
        std::optional<std::string> window;  // nullopt: no hosted start
        bool screen = false;
    };
    const Case cases[] = {
        {"--root", "0x600003", "0x600003"},
        {"-root", "1234", "1234"},
        {"-root", nullptr, "", true},
        {"--root", "", "", true},
        {"", "77", "77"},
        {"   ", "77", "77"},
        {"-window-id 0x2a", nullptr, "0x2a"},
        {"--window-id 42", "77", "42"},  // the switch names it: the variable yields
        {"--window-id", nullptr, ""},
        {"/s", "77", std::nullopt},  // a switch of the table keeps its meaning
        {"/p 42", "77", std::nullopt},
        {"/c", nullptr, std::nullopt},
        {"", nullptr, std::nullopt},
        {"-ROOT", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = saver::HostRequestFor(c.args, c.variable);
        SCOPED_TRACE(std::string("\"") + c.args + "\"");
        // ASSERT rather than EXPECT, so a case with no request ends the test before got is
        // dereferenced below.
        ASSERT_EQ(got.has_value(), c.window.has_value());
        if (!got) continue;
        EXPECT_EQ(got->window, *c.window);
        EXPECT_EQ(got->screen, c.screen);
    }
}

// Accepted values run from 1 to 4294967295, in decimal or after 0x or 0X. Zero, a sign, trailing
// letters, a bare prefix and anything past 32 bits are refused, and so is a twenty-digit text
// whose value is only 1.
TEST(HostedCommandLine, WindowNumbersAreDecimalOrHexadecimal) {
    struct Case {
        const char* text;
        std::optional<platform::WindowHandle> n;
    };
    const Case cases[] = {
        {"328", 328},
        {"0x1a", 26},
        {"0X1A", 26},
        {"4294967295", 4294967295ll},
        {"0xffffffff", 4294967295ll},
        {"4294967296", std::nullopt},
        {"0x100000000", std::nullopt},
        {"0", std::nullopt},
        {"0x0", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"-5", std::nullopt},
        {"12a", std::nullopt},
        {"0x1g", std::nullopt},
        {"abc", std::nullopt},
        {"00000000000000000001", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(saver::HostWindowNumber(c.text), c.n) << c.text;
}

class Hosted : public SaverTest {
protected:
    platform::WindowHandle host = fake.add_foreign_window("host", {0, 0, 640, 400});
    std::string window_id() { return "-window-id " + std::to_string(host); }
};

// A second copy plus a window holding the instance title ends a plain full-screen start (see the
// start-up tests); a hosted start skips that check and takes the host's 640 by 400 rather than the
// fake screen's 1024 by 768.
TEST_F(Hosted, TheFullScreenCoverFillsTheHostWithoutGrabbingOrHidingThePointer) {
    // Another copy runs, as on a second screen: no single-instance check.
    fake.another_instance = true;
    fake.add_foreign_window("Lumarest/S", {0, 0, 1024, 768});
    start(window_id());
    ASSERT_FALSE(app.ended());
    auto* w = fake.window(cover_window());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parent, host);
    EXPECT_TRUE(w->hosted);
    EXPECT_TRUE(w->visible);
    EXPECT_NE(w->last_show, platform::ShowState::Maximized);
    EXPECT_EQ(w->rect, (platform::PixelRect{0, 0, 640, 400}));
    EXPECT_EQ(w->title, "");
    EXPECT_EQ(fake.cursor_count, 0);
    // Laid out as full screen for the host's 400 pixels (6000 twips), with
    // the type sized to it.
    auto& c = cover();
    // At 15 twips a pixel, SF1 is half of 6000, Label2 starts at 3000 + 1005 / 8 = 3125.625, and
    // Image1 spans 640 × 15 = 9600.
    EXPECT_FLOAT_EQ(c.SF1.Height, 3000);
    EXPECT_FLOAT_EQ(c.Label2.Left, 3000 + (6000 - 4995) / 8.0f);
    EXPECT_FLOAT_EQ(c.Image1.Width, 9600);
    EXPECT_FLOAT_EQ(c.Label2.FontSize, 20);
    EXPECT_EQ(c.List3.ListIndex, 0);
}

TEST_F(Hosted, TheScreenWindowIsTheHostForRootWithoutTheVariable) {
    start("--root");
    ASSERT_FALSE(app.ended());
    auto* w = fake.window(cover_window());
    EXPECT_TRUE(w->hosted);
    EXPECT_EQ(w->rect, (platform::PixelRect{0, 0, 1024, 768}));
    EXPECT_FLOAT_EQ(cover().SF1.Height, 768 * 15 / 2);
}

TEST_F(Hosted, APlatformThatCannotHostTakesTheSwitchTable) {
    // With hosting off, -root goes to the switch table, which reads an unknown switch as full
    // screen: maximized, with the pointer hidden once.
    fake.hosting = false;
    start("-root");
    ASSERT_FALSE(app.ended());
    auto* w = fake.window(cover_window());
    EXPECT_FALSE(w->hosted);
    EXPECT_EQ(w->last_show, platform::ShowState::Maximized);
    EXPECT_EQ(fake.cursor_count, -1);
}

TEST_F(Hosted, AResizedHostReLaysTheCoverOut) {
    start(window_id());
    // The sizes include a tiny landscape and a tiny portrait host, where the Label2 check guards
    // against a negative width; 160 by 120 gives SF1 900 and Image1 2400 twips.
    for (platform::PixelSize size : {platform::PixelSize{1920, 1080}, {160, 120}, {120, 160}}) {
        fake.resize_host(size);
        app.pump();
        EXPECT_FLOAT_EQ(cover().SF1.Height, size.h * 15 / 2.0f) << size.w;
        EXPECT_FLOAT_EQ(cover().Image1.Width, size.w * 15.0f) << size.w;
        EXPECT_GE(cover().Label2.Width, 0.0f) << size.w;
    }
    EXPECT_TRUE(cover().loaded());
}

TEST_F(Hosted, TerminationOrTheHostGoingAwayEndsTheProcess) {
    start(window_id());
    fake.request_termination();
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(app.any_form_loaded());

    // Forms are released between the two halves, so the second start begins from unloaded forms.
    saver::release_forms();
    start(window_id());
    ASSERT_TRUE(cover().loaded());
    fake.destroy_window(host);
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(app.any_form_loaded());
}

TEST_F(Hosted, AHostThatIsNoWindowEndsWithStatusTwoAndOneLine) {
    // 12345 is no window of the fake, and the other three give no usable number; each must end
    // before making any window of its own.
    for (std::string args : {"-window-id 12345", "-window-id x", "--window-id", "--window-id 0x"}) {
        saver::release_forms();
        ::testing::internal::CaptureStderr();
        start(args);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(app.ended()) << args;
        EXPECT_EQ(app.exit_status(), 2) << args;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << args << err;
        EXPECT_EQ(fake.windows.size(), 1u) << args;  // the host alone
    }
}

}  // namespace
}  // namespace tavrin::testing
