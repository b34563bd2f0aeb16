// Start-up: the command line, the run modes, the single-instance check and
// the preview start.
#include <gtest/gtest.h>

#include "config/frm_config.h"
#include "saver_fixture.h"

namespace tavrin::testing {
namespace {

using saver::RunModeConfigure;
using saver::RunModeFullScreen;
using saver::RunModePreview;

// The text is normalized, then read by RunModeFor: an empty, blank or unknown line means full
// screen, as does a tab before /c; /c with anything after it configures; /p, /t and /A preview.
TEST(CommandLine, EverySwitchGetsARunMode) {
    struct Case {
        const char* args;
        std::int32_t mode;
    };
    const Case cases[] = {
        {"", RunModeFullScreen},          {"   ", RunModeFullScreen},   {"/s", RunModeFullScreen},
        {"/S", RunModeFullScreen},        {"/S 0", RunModeFullScreen},  {"/Sfoo", RunModeFullScreen},
        {"-s", RunModeFullScreen},        {"x", RunModeFullScreen},     {"/", RunModeFullScreen},
        {"\t/c", RunModeFullScreen},      {"/c", RunModeConfigure},     {"/C:328", RunModeConfigure},
        {"/cx", RunModeConfigure},        {"  /c  ", RunModeConfigure}, {"/p 655", RunModePreview},
        {"  /p   655  ", RunModePreview}, {"/t 42", RunModePreview},    {"/A 42", RunModePreview},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saver::RunModeFor(saver::NormalizedCommandLine(c.args)), c.mode) << '"' << c.args << '"';
    }
}

// The last run of digits is the number: "/P 12 34" gives 34 and leading zeros drop. It must fit a
// signed 32-bit value, and 0 comes back as 0, unlike HostWindowNumber, which refuses it.
TEST(CommandLine, TheTrailingNumberIsTheHostWindow) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> n;
    };
    const Case cases[] = {
        {"/P 328", 328},
        {"/P:328", 328},
        {"/P328", 328},
        {"/P 0328", 328},
        {"/P 12 34", 34},
        {" /P 7 ", 7},
        {"/P", std::nullopt},
        {"/P X", std::nullopt},
        {"/P 2147483647", 2147483647},
        {"/P 2147483648", std::nullopt},
        {"/P 99999999999", std::nullopt},
        {"/P 0", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(saver::GetTrailingNumber(c.text), c.n) << c.text;
}

class Startup : public SaverTest {};

TEST_F(Startup, FullScreenCoversTheScreenAndHidesThePointer) {
    // On the fake's 1024 by 768 screen the cover is maximized, borderless and out of the taskbar,
    // and cursor_count -1 shows the pointer hidden once.
    start("/s");
    ASSERT_FALSE(app.ended());
    auto* w = fake.window(cover_window());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->visible);
    EXPECT_EQ(w->last_show, platform::ShowState::Maximized);
    EXPECT_EQ(w->rect, (platform::PixelRect{0, 0, 1024, 768}));
    EXPECT_EQ(w->title, "");  // alone: the design-time title
    EXPECT_FALSE(w->spec.has_border);
    EXPECT_FALSE(w->spec.show_in_taskbar);
    EXPECT_EQ(fake.cursor_count, -1);
    EXPECT_EQ(saver::RunMode, RunModeFullScreen);
}

TEST_F(Startup, ASecondInstanceTakesTheTitleAThirdEndsAtOnce) {
    // A second copy that finds no window with the instance title keeps running and gives its own
    // cover that title.
    fake.another_instance = true;
    start("/s");
    ASSERT_FALSE(app.ended());
    EXPECT_EQ(fake.window(cover_window())->title, "Lumarest/S");
}

TEST_F(Startup, AnInstanceThatFindsTheTitleEndsWithoutAWindowOrHidingThePointer) {
    fake.another_instance = true;
    // With a window already holding the title, the start ends with status 0 before creating a
    // window or touching the pointer.
    fake.add_foreign_window("Lumarest/S", {0, 0, 1024, 768});
    start("/s");
    EXPECT_TRUE(app.ended());
    EXPECT_EQ(app.exit_status(), 0);
    EXPECT_EQ(fake.cursor_count, 0);
    EXPECT_EQ(fake.windows.size(), 1u);  // only the other program's
}

TEST_F(Startup, InputBetweenTheStartAndTheCoverShowingEndsTheFullScreenCover) {
    // The platform tells, as the cover is shown, that the user touched the
    // machine since the start; only the full-screen cover acts on it.
    struct Case {
        const char* args;
        bool input;
        bool ends;
    };
    const Case cases[] = {
        {"/s", true, true},
        {"/s", false, false},
        {"/p %d", true, false},
        {"--window-id %d", true, false},
    };
    const auto host = fake.add_foreign_window("host", {0, 0, 320, 240});
    for (const auto& c : cases) {
        char args[64];
        // The host number fills the %d of each case's arguments.
        std::snprintf(args, sizeof args, c.args, static_cast<int>(host));
        SCOPED_TRACE(std::string(args) + (c.input ? ", input" : ", no input"));
        saver::release_forms();
        // Reset each case, so no case sees what the previous start left in the fake.
        fake.host = 0;
        fake.cursor_count = 0;
        fake.input_after_start = c.input;
        start(args);
        EXPECT_EQ(app.any_form_loaded(), !c.ends);
        // An ended cover must show the pointer again, bringing the count back to 0.
        if (c.ends) {
            EXPECT_EQ(fake.cursor_count, 0) << "the pointer was not given back";
        }
    }
}

TEST_F(Startup, ConfigureShowsTheSettingsDialog) {
    // Any text after /c still configures; the dialog is 416 by 224 pixels and leaves the pointer
    // alone.
    start("/C:328");
    EXPECT_EQ(saver::RunMode, RunModeConfigure);
    auto& dlg = saver::frmConfig();
    auto* w = fake.window(dlg.hWnd());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->visible);
    EXPECT_EQ(w->rect.w, 416);
    EXPECT_EQ(w->rect.h, 224);
    // Centred on the screen; a system with a frame round it centres the frame.
    EXPECT_TRUE(w->spec.centered);
    EXPECT_EQ(w->spec.background, platform::rgb(56, 92, 35));
    EXPECT_EQ(fake.cursor_count, 0);
}

class Preview : public SaverTest {
protected:
    // The host sits at 10, 10 on the screen, yet the cover's rect below is 0, 0: its place is
    // given within the host.
    platform::WindowHandle host = fake.add_foreign_window("Display settings", {10, 10, 152, 112});
};

TEST_F(Preview, TheCoverBecomesAChildOfTheHostFillingIt) {
    // Each spelling of the preview switch is tried on fresh forms, including a colon and a leading
    // zero before the number.
    for (const char* form : {"/p %d", "/P:0%d", "/a %d", "/t %d"}) {
        char args[64];
        std::snprintf(args, sizeof args, form, static_cast<int>(host));
        saver::release_forms();
        start(args);
        ASSERT_FALSE(app.ended()) << args;
        auto* w = fake.window(cover_window());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parent, host);
        EXPECT_EQ(w->owner, host);
        EXPECT_EQ(w->rect, (platform::PixelRect{0, 0, 152, 112}));
        EXPECT_TRUE(w->visible);
        EXPECT_FALSE(w->active);
        EXPECT_EQ(w->title, "Preview");
        EXPECT_TRUE(w->style & platform::WS_CHILD_BIT);
        EXPECT_EQ(fake.cursor_count, 0);
        // The layout places nothing; the background and clock just show.
        EXPECT_TRUE(cover().Image1.Visible);
        EXPECT_TRUE(cover().SF1.Visible);
        // 3255 twips is Image1's width before any layout, and List3 at -1 shows no cue has been
        // chosen yet.
        EXPECT_FLOAT_EQ(cover().Image1.Width, 3255);
        EXPECT_EQ(cover().List3.ListIndex, -1);
    }
}

TEST_F(Preview, ASwitchWithoutAUsableHostEndsWithStatusTwoBeforeAnyWindow) {
    const std::string long_text = "/p " + std::string(10000, 'x');
    // No argument names a usable host: one has no number, one has letters, one is past 32 bits,
    // 12345 names no window of the fake, and the ten thousand letters must still give a message
    // under 200 bytes.
    for (const std::string& args :
         {std::string("/p"), std::string("/p x"), std::string("/p 99999999999"), std::string("/p 12345"), long_text}) {
        saver::release_forms();
        ::testing::internal::CaptureStderr();
        start(args);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(app.ended()) << args;
        EXPECT_EQ(app.exit_status(), 2) << args;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << args;
        // The one stderr line begins with the program's name and a colon.
        EXPECT_EQ(err.rfind("Tavrin Screen Saver: ", 0), 0u) << err;
        EXPECT_LT(err.size(), 200u) << "a long argument is cut in the message";
        EXPECT_EQ(fake.windows.size(), 1u) << args;  // the host alone
    }
}

TEST_F(Preview, InputEndsNothingAndTheHostGoingAwayEndsTheProcess) {
    start("/p " + std::to_string(host));
    auto w = cover_window();
    // Pointer moves, a click, Escape and Return all leave the preview loaded; only the host's
    // destruction ends it.
    fake.post(mouse(platform::EventType::MouseMove, w, 3, 3));
    fake.post(mouse(platform::EventType::MouseMove, w, 90, 90));
    fake.post(mouse(platform::EventType::MouseDown, w, 90, 90, 1));
    app.pump();
    press_key(w, platform::vk::Escape, 27);
    press_key(w, platform::vk::Return, 13);
    EXPECT_TRUE(cover().loaded());
    fake.destroy_window(host);
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(app.any_form_loaded());
    EXPECT_EQ(fake.cursor_count, 0);
}

TEST_F(Preview, AHostThatGoesWhileTheCoverLoadsEndsThePreviewWithNoWindowLeft) {
    // The host is destroyed the moment the cover's window exists, before it
    // can be put into the host.
    platform::WindowHandle made = 0;
    // on_create destroys the host the moment any window is created and records that window; it is
    // cleared after start so later windows are untouched.
    fake.on_create = [&](platform::WindowHandle w) {
        made = w;
        fake.destroy_window(host);
    };
    start("/p " + std::to_string(host));
    fake.on_create = nullptr;
    ASSERT_NE(made, 0);
    EXPECT_TRUE(app.ended());
    EXPECT_EQ(app.exit_status(), 0);
    EXPECT_FALSE(app.any_form_loaded());
    // The cover's own window must be gone too, leaving the fake with no window at all.
    EXPECT_EQ(fake.window(made), nullptr) << "the cover window outlived its host";
    EXPECT_TRUE(fake.windows.empty());
}

}  // namespace
}  // namespace tavrin::testing
