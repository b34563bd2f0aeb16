// The recitation synchronizer and the credit ticker, on virtual time with a
// scripted audio player.
#include <gtest/gtest.h>

#include <set>

#include "recitation/cue.h"
#include "saver_fixture.h"

namespace tavrin::testing {
namespace {

// kTitle heads every verse caption; kNoAudio is the fallback text the failure test expects in both
// Label2 and Label6.
const std::string kTitle = saver::kChapterTitle;
const std::string kNoAudio = "لا يوجد الصوت";

// Reading stops at the first character that cannot continue the number, so a comma ends it at 3.
// Leading blanks are skipped, and text with no leading number reads as 0, so a cue of "x" counts
// as reached at once.
TEST(Cue, TheLeadingNumberWithADotWhateverTheLocale) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"17.1751837", 17.1751837},
                          {"110.243762", 110.243762},
                          {"", 0},
                          {"abc", 0},
                          {"12abc", 12},
                          {" 3.5", 3.5},
                          {"3,5", 3},
                          {".5", 0.5}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(saver::CueSeconds(c.text), c.value) << c.text;
}

class Synchronizer : public SaverTest {
protected:
    // Replaces the script with short lists: cues in seconds and their texts.
    void script(const std::vector<std::string>& cues, const std::vector<std::string>& texts) {
        auto& c = cover();
        c.List1.Clear();
        c.List3.Clear();
        for (auto& t : texts) c.List1.AddItem(t);
        for (auto& q : cues) c.List3.AddItem(q);
        if (!cues.empty()) c.List3.ListIndex = 0;
    }
    // Sets the audio position and lets one 300 ms tick run.
    void tick_at(double position) {
        fake.audio->position = position;
        // 300 ms is Timer2's interval, so each call runs exactly one synchronizer tick once
        // playback has started.
        advance(300);
    }
    std::string shown() { return cover().Label2.Caption; }
    std::string verse(const std::string& text, bool tatweel) { return kTitle + "\r\n" + text + (tatweel ? "ـ" : ""); }
};

TEST_F(Synchronizer, TheFirstTickStartsPlaybackOnceAfterTwoSeconds) {
    // Playback starts on the first Timer2 tick at 2000 ms: nothing has run at 1999 ms, and later
    // ticks never call run again.
    start("/s");
    advance(1999);
    EXPECT_EQ(fake.audio->run_calls, 0);
    advance(1);
    EXPECT_EQ(fake.audio->run_calls, 1);
    EXPECT_EQ(cover().Timer2.Interval, 300);
    EXPECT_EQ(cover().PlaybackStarted, 1);
    advance(3000);
    EXPECT_EQ(fake.audio->run_calls, 1);
}

TEST_F(Synchronizer, TheRealScriptFollowsTheAudio) {
    start("/s");
    auto& c = cover();
    advance(2000);  // playback starts at position 0: P = 0
    EXPECT_EQ(shown(), kTitle);
    tick_at(0.49);  // P = 0, the first cue 0.5529864 is not reached
    EXPECT_EQ(shown(), kTitle);
    tick_at(0.5);  // P = 1
    EXPECT_EQ(shown(), verse(c.List1.List(0), false));
    tick_at(2.5);  // P = 3: the second opening cue
    EXPECT_EQ(shown(), verse(c.List1.List(1), false));
    // Repeating 2.5 moves one more row: here a tick advances a single row even when more cues are
    // reached, and afterwards List3 stands at 3 while List1 shows row 2.
    tick_at(2.5);  // and verse 1 at the next tick: one row per tick
    EXPECT_EQ(shown(), verse(c.List1.List(2), true));
    EXPECT_EQ(c.List3.ListIndex, 3);
    tick_at(17.49);  // verse 2's cue 17.1751837 needs P = 18
    EXPECT_EQ(c.List1.ListIndex, 2);
    tick_at(17.5);
    EXPECT_EQ(c.List1.ListIndex, 3);
}

// Every caption the recitation shows has been readied ahead, exactly as it
// is shown and in the verse labels' font and width.
TEST_F(Synchronizer, EveryCaptionShownWasReadiedAheadInTheVerseFont) {
    start("/s");
    auto& c = cover();
    // ListCount idle pieces at kIdlePieceEveryMs each, plus a second's margin, give the idle work
    // time to ready one caption per List1 row.
    advance(c.List1.ListCount() * forms::Application::kIdlePieceEveryMs + 1000);
    ASSERT_EQ(fake.prepared.size(), static_cast<std::size_t>(c.List1.ListCount()));
    std::set<std::string> ready;
    for (const auto& p : fake.prepared) {
        EXPECT_EQ(p.text.font, c.Label2.text_block().font);
        EXPECT_EQ(p.wrap_width, c.Label2.pixel_rect().w);
        ready.insert(p.text.utf8);
    }
    for (int row = 0; row < c.List1.ListCount(); ++row) {
        // Adding 0.5 makes P round to at least the cue, e.g. 0.5529864 + 0.5 gives P = 1, so each
        // tick reaches that row's cue.
        tick_at(saver::CueSeconds(c.List3.List(row)) + 0.5);  // each cue in turn: one row a tick
        EXPECT_TRUE(ready.count(shown())) << "row " << row;
    }
    EXPECT_EQ(c.List1.ListIndex, c.List1.ListCount() - 1);
}

// A list1_row of -1 means no verse is shown yet. A jump of many seconds past several cues is
// caught up in one tick, while cues just reached move one row a tick.
TEST_F(Synchronizer, EdgeCasesOfFollowing) {
    struct Step {
        double position;
        int list1_row;
    };
    struct Case {
        const char* name;
        std::vector<std::string> cues;
        std::vector<std::string> texts;
        std::vector<Step> steps;
        bool ticker_stopped;
    };
    const std::vector<std::string> three = {"a", "b", "c"};
    const Case cases[] = {
        {"a cue equal to P is reached", {"1", "18", "30"}, three, {{0.6, 0}, {17.6, 1}, {17.6, 1}}, false},
        {"a jump past several cues is caught up at the next tick",
         {"1", "2", "3", "60"},
         {"a", "b", "c", "d"},
         {{0, -1}, {50, 2}, {50, 2}, {60, 3}},
         true},
        {"a first tick well into the audio shows its verse at once",
         {"1", "2", "3", "60"},
         {"a", "b", "c", "d"},
         {{50, 2}, {50, 2}, {60, 3}},
         true},
        {"two cues reached at once still move a row a tick",
         {"1", "2", "30"},
         three,
         {{0, -1}, {2, 0}, {2, 1}, {29, 1}},
         false},
        {"a position that goes back changes nothing",
         {"1", "10", "20"},
         three,
         {{11, 0}, {11, 1}, {0, 1}, {5, 1}, {20, 2}},
         true},
        {"a cue that is not a number is passed", {"1", "x", "99"}, three, {{1, 0}, {1, 1}, {1, 1}}, false},
        {"a shorter verse list stops on its last row",
         {"1", "2", "3", "4"},
         {"a", "b"},
         {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {4, 1}},
         true},
        {"an empty cue list moves the verses every tick", {}, three, {{0, 0}, {0, 1}, {0, 2}}, true},
    };
    for (const auto& c : cases) {
        saver::release_forms();
        start("/s");
        script(c.cues, c.texts);
        fake.audio->position = 0;
        // 1700 ms here plus the 300 ms of the first tick_at lands that call on the 2000 ms tick
        // that starts playback.
        advance(2000 - 300);  // just before the first tick
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            tick_at(c.steps[i].position);
            EXPECT_EQ(cover().List1.ListIndex, c.steps[i].list1_row) << c.name << ", step " << i;
        }
        // The ticker stops in just the cases whose List1 reaches its last row.
        EXPECT_EQ(cover().Timer1.Interval == 0, c.ticker_stopped) << c.name;
    }
}

TEST_F(Synchronizer, TheEndOfTheScriptStopsTheTickerAndKeepsTheLastVerse) {
    start("/s");
    advance(2000);
    // 748.2 is the scripted recording length, past every cue, so 60 one-row ticks are enough to
    // reach row 54.
    for (int i = 0; i < 60; ++i) tick_at(748.2);
    auto& c = cover();
    EXPECT_EQ(c.List1.ListIndex, 54);
    EXPECT_EQ(c.List3.ListIndex, 54);
    EXPECT_EQ(c.Timer1.Interval, 0);
    // Only the ticker stops at the end: Timer2 keeps its 300 ms, and the unchanged Label1.Left
    // after five seconds shows the ticker no longer moves.
    EXPECT_EQ(c.Timer2.Interval, 300);
    EXPECT_EQ(shown(), verse(c.List1.List(54), true));
    float left = c.Label1.Left;
    advance(5000);
    EXPECT_FLOAT_EQ(c.Label1.Left, left);
}

TEST_F(Synchronizer, AFailureShowsTheFallbackAndStopsOnlyTheSynchronizer) {
    struct Case {
        const char* name;
        bool run_fails;
        int fail_after_ticks;
    };
    const Case cases[] = {{"missing audio", true, 0}, {"position fails later", false, 3}};
    for (const auto& c : cases) {
        saver::release_forms();
        // A new FakeAudio per case keeps the previous case's failure flags out of this one.
        fake.audio = std::make_shared<platform::FakeAudio>();
        fake.audio->run_fails = c.run_fails;
        start("/s");
        advance(2000);
        for (int i = 0; i < c.fail_after_ticks; ++i) tick_at(1.0 * i);
        // In the missing-audio case run has already failed, so PlaybackStarted stays 0; the other
        // case fails only here, after ticks at positions 0, 1 and 2.
        fake.audio->position_fails = true;
        advance(300);
        EXPECT_EQ(shown(), kNoAudio) << c.name;
        EXPECT_EQ(cover().Label6.Caption.get(), kNoAudio) << c.name;
        EXPECT_EQ(cover().Timer2.Interval, 0) << c.name;
        EXPECT_EQ(cover().PlaybackStarted, c.run_fails ? 0 : 1) << c.name;
        float left = cover().Label1.Left;
        advance(5000);
        EXPECT_NE(cover().Label1.Left, left) << c.name;  // the ticker goes on
    }
}

TEST_F(Synchronizer, AResizeDuringPlaybackKeepsTheVerseWithTheAudio) {
    start("/s");
    advance(2000);
    for (int i = 0; i < 6; ++i) tick_at(30);  // up to verse 3 (cue 25.87)
    auto& c = cover();
    std::string before = shown();
    int row = c.List1.ListIndex;
    // Form_Resize is called directly; the caption and row must survive it, and the ticks at 30.2
    // (P = 30) reach no new cue, so any change would come from the resize.
    c.Form_Resize();
    EXPECT_EQ(shown(), before);
    for (int i = 0; i < 5; ++i) tick_at(30.2);
    EXPECT_EQ(c.List1.ListIndex, row);
    EXPECT_EQ(shown(), before);
}

// In the preview, the tick at 2000 ms shows row 0 at once, where the full-screen start still shows
// the title at P = 0.
TEST_F(Synchronizer, InThePreviewTheFirstRowIsShownAtOnce) {
    platform::WindowHandle host = fake.add_foreign_window("host", {0, 0, 152, 112});
    start("/p " + std::to_string(host));
    auto& c = cover();
    advance(2000);
    EXPECT_EQ(c.List3.ListIndex, 0);
    EXPECT_EQ(shown(), verse(c.List1.List(0), false));
}

class Ticker : public SaverTest {};

TEST_F(Ticker, MovesThirtyTwipsATickAndRestartsFromTheScreensWidth) {
    start("/s");
    auto& l = cover().Label1;
    // Timer1 first fires at 4000 ms; that tick moves Label1 30 twips left and paints it black, and
    // from then on it runs every 100 ms.
    platform::Rgb design = l.ForeColor;
    float start_left = l.Left;
    advance(3999);
    EXPECT_EQ(l.ForeColor.get(), design);
    advance(1);
    EXPECT_FLOAT_EQ(l.Left, start_left - 30);
    EXPECT_EQ(l.ForeColor.get(), 0u);  // the first tick shows black
    EXPECT_EQ(cover().Timer1.Interval, 100);
    advance(100);
    // Each tick paints the colour counters as they stand and then steps them, so the tick after
    // the black one shows 1, 2, 3.
    EXPECT_EQ(l.ForeColor.get(), platform::rgb(1, 2, 3));
    // Placed at 10 twips, the label restarts on the next tick at the screen's width less its own.
    l.Left = 10;
    advance(100);
    EXPECT_FLOAT_EQ(l.Left, app.Screen.Width() - l.Width);
}

// Red steps by 1, green by 2 and blue by 3, and a step past 255 wraps to 0, as 254 + 2 does for
// green. The first run checks the black first tick and two steps before the sequence is traced.
TEST_F(Ticker, ColourCountersWrapAtTheirLimits) {
    start("/s");
    auto& c = cover();
    c.TickerRed = 254;
    c.TickerGreen = 252;
    c.TickerBlue = 252;
    advance(4000);
    advance(100);
    advance(100);
    EXPECT_EQ(c.Label1.ForeColor.get(), platform::rgb(0, 0, 0));
    // Seen in sequence: red 254, 255, 0; green 252, 254, 0; blue 252, 255, 0.
    c.TickerRed = 254;
    c.TickerGreen = 252;
    c.TickerBlue = 252;
    std::vector<platform::Rgb> seen;
    for (int i = 0; i < 3; ++i) {
        advance(100);
        seen.push_back(c.Label1.ForeColor);
    }
    EXPECT_EQ(seen, (std::vector<platform::Rgb>{platform::rgb(254, 252, 252), platform::rgb(255, 254, 255),
                                                platform::rgb(0, 0, 0)}));
}

TEST_F(Ticker, ALabelWiderThanTheScreenStaysAtItsRestartPlace) {
    start("/s");
    auto& l = cover().Label1;
    l.AutoSize = false;
    // Wider than the screen, the restart place is negative, and each tick puts the label back
    // there instead of moving it 30 twips on.
    l.Width = app.Screen.Width() + 1000;
    l.Left = 0;
    advance(4000);
    for (int i = 0; i < 3; ++i) {
        advance(100);
        EXPECT_FLOAT_EQ(l.Left, app.Screen.Width() - l.Width);
    }
}

TEST_F(Ticker, InThePreviewTheLabelRestartsFromTheScreenNotTheWindow) {
    platform::WindowHandle host = fake.add_foreign_window("host", {0, 0, 152, 112});
    start("/p " + std::to_string(host));
    auto& l = cover().Label1;
    // The restart uses app.Screen's width, not the 152-pixel host's.
    ASSERT_LT(l.Left, 0);  // its design place
    advance(4000);
    EXPECT_FLOAT_EQ(l.Left, app.Screen.Width() - l.Width);
}

}  // namespace
}  // namespace tavrin::testing
