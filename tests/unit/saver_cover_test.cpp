// The cover window: what loading sets, the layout for a screen size, and
// how input ends the full-screen screen saver.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "saver_fixture.h"

namespace tavrin::testing {
namespace {

using platform::EventType;

// Adds nothing to SaverTest, whose start, cover and release_forms the tests use throughout.
class Cover : public SaverTest {};

TEST_F(Cover, TheVerseSizeFollowsTheScreenHeight) {
    struct Case {
        int height_px;
        int size;
    };
    // 799 pixels are 11985 twips: 39.95 is truncated to 39.
    const Case cases[] = {{600, 30}, {768, 38}, {800, 40}, {1024, 51}, {1080, 54}, {1440, 72}, {2160, 108}, {799, 39}};
    // Each case releases the forms and starts again with a new screen height. The expected size is
    // the height in twips divided by 300 and truncated: 1024 px is 15360 twips, giving 51.2, so
    // 51.
    for (const auto& c : cases) {
        saver::release_forms();
        fake.screen = {1920, c.height_px};
        start("/s");
        for (auto* l : {&cover().Label2, &cover().Label3, &cover().Label4, &cover().Label5, &cover().Label6}) {
            // All five verse labels share the one size.
            EXPECT_FLOAT_EQ(l->FontSize, static_cast<float>(c.size)) << c.height_px;
        }
    }
}

TEST_F(Cover, ABackslashInTheProgramFoldersOwnNameIsKept) {
    // Only the separators the program joins after the folder are its own.
    for (const char* folder : {"/opt/back\\slash", "/opt/a\\b\\", "\\"}) {
        saver::release_forms();
        fake.folder = folder;
        start("/s");
        // The folder text stays as given, trailing or lone backslash included, and is followed by
        // "/s14.mp3".
        EXPECT_EQ(fake.audio->file, std::string(folder) + "/s14.mp3");
    }
}

TEST_F(Cover, LoadingPointsThePlayersAtTheirFilesAndRegistersTheFont) {
    fake.folder = "/opt/tavrin";
    start("/s");
    // The controls' properties join the folder with a backslash, while the audio backend receives
    // a slash; both forms are pinned here.
    EXPECT_EQ(cover().SF1.Movie.get(), "/opt/tavrin\\Clock.swf");
    EXPECT_EQ(cover().ActiveMovie1.FileName.get(), "/opt/tavrin\\s14.mp3");
    EXPECT_EQ(fake.audio->file, "/opt/tavrin/s14.mp3");
    EXPECT_EQ(fake.fonts_added, std::vector<std::string>{"Scr11.inf"});
    EXPECT_FLOAT_EQ(cover().Picture1.Top, -300);
    for (auto* l : {&cover().Label2, &cover().Label3, &cover().Label4, &cover().Label5, &cover().Label6}) {
        EXPECT_EQ(l->FontName.get(), "Surat_Tavrin");
        EXPECT_EQ(l->BackStyle, 0);
        // Every verse label starts on the same caption, drawn without background, in the
        // registered face.
        EXPECT_EQ(l->Caption.get(), saver::kChapterTitle);
    }
    EXPECT_EQ(fake.audio->run_calls, 0);  // the recitation starts on the first tick
    // There is no clock movie in that folder: the box stays empty and
    // loading goes on.
    EXPECT_FALSE(cover().SF1.playing());
    EXPECT_FALSE(cover().SF1.last_error().empty());
}

TEST_F(Cover, TheFontIsLookedForInTheProgramFolderWhenTheCurrentDirectoryHasNone) {
    struct Case {
        int faces_per_file;
        std::vector<std::string> tried;
    };
    const Case cases[] = {
        {1, {"Scr11.inf"}},                           // found where the process runs
        {0, {"Scr11.inf", "/opt/tavrin/Scr11.inf"}},  // then beside the program
    };
    for (const auto& c : cases) {
        saver::release_forms();
        fake.fonts_added.clear();
        // With 0 faces per file the first registration adds nothing, so a second path beside the
        // program is tried.
        fake.fonts_per_file = c.faces_per_file;
        fake.folder = "/opt/tavrin";
        start("/s");
        EXPECT_EQ(fake.fonts_added, c.tried);
        // Either way, the labels end up naming the same face.
        EXPECT_EQ(cover().Label2.FontName.get(), "Surat_Tavrin");
    }
}

TEST_F(Cover, TheClockMovieRunsOnByItselfAtItsOwnFrameRate) {
    // Two empty frames on a 100-pixel stage at 10 frames a second.
    const std::uint8_t movie[] = {'F',  'W',  'S', 6,  25, 0, 0,    0, 0x60, 0x00, 0x3e, 0x80, 0x00,
                                  0x3e, 0x80, 0,   10, 2,  0, 0x40, 0, 0x40, 0,    0,    0};
    // One folder per random seed, so separate runs do not share it.
    auto dir = std::filesystem::temp_directory_path() /
               ("tavrin-clock-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Clock.swf", std::ios::binary).write(reinterpret_cast<const char*>(movie), sizeof movie);
    fake.folder = dir.string();
    start("/s");
    // The folder goes straight after start, so playing() checks that the movie was read while
    // loading.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(cover().SF1.playing()) << cover().SF1.last_error();
    const forms::Timer* frames = nullptr;
    // The frame timer is found among the form's controls by its name.
    for (const forms::Control* c : cover().controls()) {
        if (c->name() == "SF1.frames") frames = dynamic_cast<const forms::Timer*>(c);
    }
    ASSERT_NE(frames, nullptr);
    EXPECT_TRUE(frames->running());
    // 100 ms a frame matches the 10 frames a second named above.
    EXPECT_EQ(frames->Interval, 100);
}

TEST_F(Cover, TheLayoutAt1024By768) {
    // The expected full width 15360 and height 11520 are 1024 and 768 pixels at 15 twips each.
    start("/s");
    auto& c = cover();
    EXPECT_FLOAT_EQ(c.SF1.Left, 815.625f);
    EXPECT_FLOAT_EQ(c.SF1.Top, 815.625f);
    EXPECT_FLOAT_EQ(c.SF1.Width, 5760);
    EXPECT_FLOAT_EQ(c.SF1.Height, 5760);
    EXPECT_FLOAT_EQ(c.Label2.Left, 6575.625f);
    EXPECT_FLOAT_EQ(c.Label2.Top, 515.625f);
    EXPECT_FLOAT_EQ(c.Label2.Width, 8484.375f);
    EXPECT_FLOAT_EQ(c.Label2.Height, 10104.375f);
    // Labels 3 and 4 sit one pixel (15 twips) right and left of Label2, and Labels 5 and 6 sit one
    // pixel below and above it.
    EXPECT_FLOAT_EQ(c.Label3.Left, 6590.625f);
    EXPECT_FLOAT_EQ(c.Label4.Left, 6560.625f);
    EXPECT_FLOAT_EQ(c.Label5.Top, 530.625f);
    EXPECT_FLOAT_EQ(c.Label6.Top, 500.625f);
    for (auto* l : {&c.Label3, &c.Label4, &c.Label5, &c.Label6}) {
        EXPECT_FLOAT_EQ(l->Width, c.Label2.Width);
        EXPECT_FLOAT_EQ(l->Height, c.Label2.Height);
    }
    EXPECT_FLOAT_EQ(c.Ima1(2).Left, 15285);
    EXPECT_FLOAT_EQ(c.Ima1(7).Left, 15285);
    EXPECT_FLOAT_EQ(c.Ima1(3).Top, 11445);
    EXPECT_FLOAT_EQ(c.Ima1(6).Top, 11445);
    EXPECT_FLOAT_EQ(c.Ima1(0).Height, 11520);
    EXPECT_FLOAT_EQ(c.Ima1(1).Width, 15360);
    // Ima1(1) spans the screen's width and is 75 twips, 5 pixels, high.
    EXPECT_FLOAT_EQ(c.Ima1(1).Height, 75);
    EXPECT_FLOAT_EQ(c.Image1.Width, 15360);
    EXPECT_FLOAT_EQ(c.Image1.Height, 11520);
    // Label1's position is checked against its own Height: one Height in from the right edge, and
    // above the 75-twip band at the bottom.
    EXPECT_FLOAT_EQ(c.Label1.Left, 15360 - c.Label1.Height);
    EXPECT_FLOAT_EQ(c.Label1.Top, 11520 - c.Label1.Height - 75);
    EXPECT_FLOAT_EQ(c.Label7.Top, c.Label1.Top);
    EXPECT_FLOAT_EQ(c.Label7.Width, 15360);
    EXPECT_EQ(c.List3.ListIndex, 0);
    EXPECT_TRUE(c.Image1.Visible);
    EXPECT_TRUE(c.SF1.Visible);
}

TEST_F(Cover, APortraitScreenGivesTheVerseBlockNoWidthAndNothingFails) {
    struct Case {
        int w, h;
        float width;
    };
    // The 768 x 1024 screen leaves the verse labels 2244.375 twips wide and the 1080 x 1920 one
    // leaves them 0 wide. In both cases start must not end the application.
    const Case cases[] = {{768, 1024, 2244.375f}, {1080, 1920, 0.0f}};
    for (const auto& c : cases) {
        saver::release_forms();
        fake.screen = {c.w, c.h};
        start("/s");
        ASSERT_FALSE(app.ended());
        EXPECT_FLOAT_EQ(cover().Label2.Width, c.width);
        EXPECT_FLOAT_EQ(cover().Label6.Width, c.width);
    }
}

TEST_F(Cover, ASecondResizeWithTheSameSizeMovesNothing) {
    start("/s");
    float left = cover().Label2.Left;
    fake.paints.clear();
    // Calls the resize handler again at the size the form already has.
    cover().Form_Resize();
    app.pump();
    EXPECT_FLOAT_EQ(cover().Label2.Left, left);
    // Only the clock, which the layout sizes twice, is drawn again.
    for (const auto& r : fake.paints) {
        // A rect equal to its intersection with the clock lies wholly inside the clock.
        EXPECT_EQ(platform::intersect(r, cover().SF1.pixel_rect()), r);
    }
}

class ExitOnInput : public SaverTest {
protected:
    void SetUp() override { start("/s"); }
    bool ended() { return !cover().loaded(); }
    // Posts a pointer move in pixels to the cover window and pumps it.
    void move(int x, int y) {
        fake.post(mouse(EventType::MouseMove, cover_window(), x, y));
        app.pump();
    }
};

TEST_F(ExitOnInput, ClicksButtonsEnterEscAndSpaceEndAndThePointerShowsAgain) {
    using Act = std::function<void(ExitOnInput&)>;
    auto button = [](int b) -> Act {
        return [b](ExitOnInput& t) {
            // (200, 600) is over the background, below the clock.
            t.fake.post(t.mouse(EventType::MouseDown, t.cover_window(), 200, 600, b));
            t.app.pump();
        };
    };
    auto keyed = [](int code, char32_t ch) -> Act {
        return [code, ch](ExitOnInput& t) { t.press_key(t.cover_window(), code, ch); };
    };
    const std::pair<const char*, Act> actions[] = {
        {"left button", button(1)},
        {"right button", button(2)},
        {"middle button", button(4)},
        {"Enter", keyed(platform::vk::Return, 13)},
        {"Esc", keyed(platform::vk::Escape, 27)},
        {"Space", keyed(platform::vk::Space, ' ')},
    };
    for (const auto& [name, act] : actions) {
        saver::release_forms();
        // The count is reset before each start. Hiding the pointer at start shows as -1, and
        // showing it again on exit brings it back to 0.
        fake.cursor_count = 0;
        start("/s");
        ASSERT_EQ(fake.cursor_count, -1);
        act(*this);
        EXPECT_FALSE(app.any_form_loaded()) << name;
        EXPECT_EQ(fake.cursor_count, 0) << name;
    }
}

TEST_F(ExitOnInput, EachActionEndsTheScreenSaverOnce) {
    press_key(cover_window(), platform::vk::Escape, 27);
    EXPECT_FALSE(app.any_form_loaded());
    // The count is 0, not 1, so the pointer was shown only once, and run then returns at once with
    // 0.
    EXPECT_EQ(fake.cursor_count, 0);
    EXPECT_EQ(app.run(), 0);
}

TEST_F(ExitOnInput, OtherKeysEndNothing) {
    for (int k : {int('A'), int('Z'), platform::vk::F1, platform::vk::Left})
        press_key(cover_window(), k, k == 'A' ? 'a' : 0);
    EXPECT_TRUE(app.any_form_loaded());
}

TEST_F(ExitOnInput, TheMovementRule) {
    // Pixels here: one pixel is 15 twips, more than the 5-twip threshold.
    // Over the background, below the clock.
    move(200, 600);  // first event: only stored
    // No movement from the stored position, so nothing ends.
    move(200, 600);  // the same position again
    EXPECT_TRUE(app.any_form_loaded());
    // One pixel is 15 twips, past the threshold, so this ends the saver.
    move(201, 600);
    EXPECT_FALSE(app.any_form_loaded());
    EXPECT_EQ(fake.cursor_count, 0);
}

TEST_F(ExitOnInput, MovementRuleOnStoredPositions) {
    struct Case {
        std::int32_t lx, ly;
        float x, y;
        bool ends;
    };
    // A stored (0, 0) counts as nothing stored. Otherwise a difference of 5 twips or more on
    // either axis ends the saver: 4.9 on both stays, while 5 on x alone or y alone ends.
    const Case cases[] = {
        {0, 0, 9000, 9000, false},  // nothing stored yet
        {100, 100, 104.9f, 95.1f, false},
        {100, 100, 105, 100, true},  // exactly 5 twips
        {100, 100, 100, 95, true},
        {40000, 10, 40000, 10, false},  // right of 2184 pixels: stored and compared in 32 bits
        {40000, 10, 40015, 10, true},
    };
    for (const auto& c : cases) {
        saver::release_forms();
        start("/s");
        auto& cv = cover();
        // Setting the stored pair directly bypasses pixel events, so fractional twips and
        // positions beyond any screen can be tried.
        cv.FormMove = {c.lx, c.ly};
        cv.Form_MouseMove(0, 0, c.x, c.y);
        EXPECT_EQ(!cv.loaded(), c.ends) << c.lx << "," << c.ly << " -> " << c.x << "," << c.y;
        if (!c.ends) {
            // When nothing ends, the new X is stored rounded to the nearest integer, so 104.9
            // becomes 105.
            EXPECT_EQ(cv.FormMove.LastX, static_cast<std::int32_t>(std::nearbyint(c.x)));
        }
    }
}

TEST_F(ExitOnInput, EachWatchedControlKeepsItsOwnPosition) {
    auto& c = cover();
    // Over the background: stored in its own coordinates.
    move(20, 740);
    // 20 pixels read as 300 twips on the background image.
    EXPECT_EQ(c.Image1Move.LastX, 300);
    // Onto the verse label: its pair is still empty, so this only stores.
    auto r = c.Label2.pixel_rect();
    move(r.x + 40, r.y + 40);
    EXPECT_TRUE(app.any_form_loaded());
    // The label stores a position of its own instead of comparing with the background's.
    EXPECT_NE(c.Label2Move.LastX, 0);
    move(r.x + 41, r.y + 40);
    EXPECT_FALSE(app.any_form_loaded());
}

TEST_F(ExitOnInput, MovementOverTheClockOrTheTickerEndsNothing) {
    auto clock = cover().SF1.pixel_rect();
    // Five moves 20 pixels apart over the clock, then five along the ticker band; any of these
    // would end the saver over the background.
    for (int i = 0; i < 5; ++i) move(clock.x + 10 + 20 * i, clock.y + 10);
    auto band = cover().Label7.visible_pixel_rect();
    for (int i = 0; i < 5; ++i) move(band.x + 20 * i, band.y + 1);
    EXPECT_TRUE(app.any_form_loaded());
}

}  // namespace
}  // namespace tavrin::testing
