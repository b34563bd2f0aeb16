// Where the cue times come from: timing files, the stored table, the
// analysis and its cache, and the synchronizer taking a new set mid-way.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "recitation/cue.h"
#include "recitation/cue_cache.h"
#include "recitation/cue_finder.h"
#include "recitation/lrc.h"
#include "recitation/script_rows.h"
#include "recitation/script_units.h"
#include "saver_fixture.h"

namespace tavrin::testing {
namespace {

namespace fs = std::filesystem;

// `rows` time tags, `step` seconds apart from `first`, CR LF line ends.
std::string Tags(int rows, double step = 1.0, double first = 0.0) {
    std::string text;
    for (int i = 0; i < rows; ++i) {
        double t = first + i * step;
        char line[48];
        // Whole minutes, then the remaining seconds to two places: t = 75.5 is written as
        // [01:15.50].
        std::snprintf(line, sizeof line, "[%02d:%05.2f]row %d\r\n", int(t) / 60, t - int(t) / 60 * 60, i);
        text += line;
    }
    return text;
}

TEST(Lrc, ReadsTimeTagsAndRefusesWhatIsNotATimingFile) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        double row1;
    };
    std::string minutes = "[00:00.00]\n";
    // Rows 1 to 54 carry minutes 11 to 64, past 59, with row 1 at 11:00.5, which is 660.5 s.
    for (int i = 1; i < 55; ++i) minutes += "[" + std::to_string(10 + i) + ":00.5]\n";
    // Every accepted text gives exactly 55 rows. A negative offset moves rows later, so row 1 at 1
    // s reads 1.25. An offset of +500 moves 1.5 back to 1.0, while +250 would put row 0 at -0.25,
    // which is refused. Two tags on one line make two rows, at 0 and 0.5, and bad bytes after a
    // tag still leave the row.
    const Case cases[] = {
        {"plain", Tags(55), true, 1.0},
        {"byte-order mark and ID tags", "\xEF\xBB\xBF[ti:x]\n[re:y]\n[length:01:00]\n" + Tags(55), true, 1.0},
        {"a negative offset shows every row later", "[offset:-250]\n" + Tags(55), true, 1.25},
        {"a positive offset, sooner", "[offset:+500]\n" + Tags(55, 1.0, 0.5), true, 1.0},
        {"several tags on one line", "[00:00.00][00:00.50]a\n" + Tags(53, 1.0, 1.0), true, 0.5},
        {"bad UTF-8 after a tag", "[00:00.00]\xff\xfe\n" + Tags(54, 1.0, 1.0), true, 1.0},
        {"minutes past the hour", minutes, true, 11 * 60 + 0.5},
        {"a positive offset before the start", "[offset:+250]\n" + Tags(55), false, 0},
        {"one row short", Tags(54), false, 0},
        {"one row too many", Tags(56), false, 0},
        {"a time going back", "[00:09.00]a\n" + Tags(54), false, 0},
        {"not LRC at all", "hello\nworld\n", false, 0},
        {"empty", "", false, 0},
        {"larger than a timing file", std::string(saver::kMaxLrcBytes + 1, '\n'), false, 0},
        {"100,000 lines", Tags(100000, 0.01), false, 0},
    };
    for (const auto& c : cases) {
        // 55 is the row count the text must match exactly.
        auto r = saver::ParseLrc(c.text, 55);
        ASSERT_EQ(r.ok(), c.ok) << c.name << (r ? "" : ": " + r.error().message);
        if (r) {
            // Row 1 is where offsets and a line with two tags show their effect.
            EXPECT_NEAR((*r)[1], c.row1, 1e-9) << c.name;
        }
    }
}

TEST(Lrc, WhatIsWrittenReadsBackToTheCentisecond) {
    std::vector<double> times;
    std::vector<std::string> texts;
    for (int i = 0; i < 55; ++i) {
        times.push_back(i * 37.123);
        texts.push_back("نص " + std::to_string(i));
    }
    // 2100.4 s is 35 minutes and 0.4 s, so the length tag reads 35:00.
    std::string text = saver::WriteLrc(times, texts, 2100.4, "Tavrin Screen Saver 1.02");
    EXPECT_EQ(text.substr(0, 29), "[length:35:00]\n[re:Tavrin Scr");
    auto back = saver::ParseLrc(text, 55);
    ASSERT_TRUE(back) << back.error().message;
    // Centisecond tags round each time by at most 0.005 s, for instance 74.246 to 74.25; 0.0051
    // leaves room for that and for float error.
    for (int i = 0; i < 55; ++i) EXPECT_NEAR((*back)[i], times[i], 0.0051) << i;
}

// Unit u starts at 10 + 10u s with 0.9 confidence. Without formulas, units 0 and 1 are absent;
// without closing, unit 54 is absent. Speech ends at 560 s.
analysis::Alignment FullAlignment(bool formulas, bool closing, double confidence) {
    analysis::Alignment a;
    a.confidence = confidence;
    for (int u = 0; u < 55; ++u) a.units.push_back({true, 10.0 + 10 * u, 0.9});
    if (!formulas) a.units[0].present = a.units[1].present = false;
    if (!closing) a.units[54].present = false;
    a.speech_end_seconds = 560;
    return a;
}

TEST(ScriptUnits, EveryRowGetsACueThatNeverGoesBack) {
    auto units = saver::ScriptUnits();
    ASSERT_EQ(units.size(), 55u);
    EXPECT_TRUE(units[0].optional && units[1].optional && units[54].optional);
    EXPECT_FALSE(units[2].optional);
    EXPECT_EQ(units[1].letters, 19);  // بسم الله الرحمن الرحيم
    EXPECT_EQ(units[0].letters, 24);  // أعوذ بالله من الشيطان الرجيم

    // With every unit present, each cue is its unit's start, so cue 54 is 10 + 540 = 550.
    auto with = saver::CuesFromAlignment(FullAlignment(true, true, 0.9));
    EXPECT_DOUBLE_EQ(with[0], 10);
    EXPECT_DOUBLE_EQ(with[1], 20);
    EXPECT_DOUBLE_EQ(with[2], 30);  // verse 1 where unit 2 begins
    EXPECT_DOUBLE_EQ(with[54], 550);
    auto without = saver::CuesFromAlignment(FullAlignment(false, false, 0.9));
    // The absent opening units still get cues, placed just before unit 2's 30 s so that the order
    // holds.
    EXPECT_DOUBLE_EQ(without[0], 29.4);
    EXPECT_DOUBLE_EQ(without[1], 29.7);
    EXPECT_DOUBLE_EQ(without[54], 560);  // the end of the last verse
    // Cues may repeat but never decrease.
    for (std::size_t i = 1; i < without.size(); ++i) EXPECT_GE(without[i], without[i - 1]);
}

class CueSearch : public ::testing::Test {
protected:
    // Each test gets a directory named by seed and test name, emptied first, holding a small file
    // as the recording. The timing file and the cache stay only paths until a test writes them.
    CueSearch() {
        dir = fs::temp_directory_path() /
              ("tavrin-cues-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        search.recording = (dir / "s14.mp3").string();
        search.lrc = (dir / "s14.lrc").string();
        search.cache_folder = (dir / "cache").string();
        std::ofstream(search.recording) << "recording bytes";
    }
    ~CueSearch() override { fs::remove_all(dir); }

    // Records every set FindCues publishes before the one it returns.
    saver::CueSet find() {
        published.clear();
        return find_with(answers, [this](const saver::CueSet& s) { published.push_back(s); });
    }
    saver::CueSet find_with(
        std::shared_ptr<ScriptedAnalyser::Answers> a,
        std::function<void(const saver::CueSet&)> publish = [](const saver::CueSet&) {}) {
        ScriptedAnalyser analyser(std::move(a));
        // Never raised here, so each search runs to its end.
        std::atomic<bool> cancel{false};
        return saver::FindCues(search, analyser, cancel, publish);
    }

    fs::path dir;
    saver::CueSearch search;
    std::shared_ptr<ScriptedAnalyser::Answers> answers = std::make_shared<ScriptedAnalyser::Answers>();
    std::vector<saver::CueSet> published;
};

TEST_F(CueSearch, EachSourceInItsOrder) {
    using saver::CueOrigin;
    struct Case {
        const char* name;
        std::string lrc;  // empty: no file
        Expected<double> seconds;
        double confidence;  // of the analysis; < 0: it fails
        CueOrigin origin;
        bool noted;
    };
    // The order is: the timing file, then the stored cues for the recording of 748.5 s, then
    // analysis, then stretched cues. A rejected file or analysis leaves one note across the result
    // and everything published.
    const Case cases[] = {
        {"a timing file comes first", Tags(55), 1200.0, 0.9, CueOrigin::Lrc, false},
        {"a broken timing file is passed over, with a word", Tags(50), 1200.0, 0.9, CueOrigin::Analysis, true},
        {"a timing file past the recording's end", Tags(55, 30.0), 1200.0, 0.9, CueOrigin::Analysis, true},
        {"the stored recording, by its length", "", 748.5, 0.9, CueOrigin::Stored, false},
        {"another recording is analysed", "", 1200.0, 0.9, CueOrigin::Analysis, false},
        {"an unsure analysis leaves the stretched cues", "", 1200.0, 0.2, CueOrigin::Scaled, true},
        {"a failed analysis leaves the stretched cues", "", 1200.0, -1, CueOrigin::Scaled, true},
        {"a recording too long to analyse", "", 3 * 3600.0, 0.9, CueOrigin::Scaled, true},
        {"an unreadable recording keeps the stored cues", "", Error{"not MPEG audio"}, 0.9, CueOrigin::Stored, true},
    };
    // Each case starts with no cache and writes a timing file only when one is given. Tags(55,
    // 30.0) puts the last row at 54 × 30 = 1620 s, beyond the 1200 s recording.
    for (const auto& c : cases) {
        fs::remove_all(dir / "cache");
        fs::remove(search.lrc);
        if (!c.lrc.empty()) std::ofstream(search.lrc, std::ios::binary) << c.lrc;
        // The analyser reports this length, or fails to read the recording.
        answers->seconds = c.seconds;
        if (c.confidence < 0) answers->alignment = Error{"cannot decode"};
        else answers->alignment = FullAlignment(true, true, c.confidence);
        saver::CueSet set = find();
        EXPECT_EQ(set.origin, c.origin) << c.name;
        std::size_t notes = set.notes.size();
        for (const auto& p : published) notes += p.notes.size();
        // Notes are summed over the returned set and every published one, so a note given once
        // anywhere counts.
        EXPECT_EQ(notes, c.noted ? 1u : 0u) << c.name;
        ASSERT_EQ(set.seconds.size(), 55u) << c.name;
        if (c.origin == CueOrigin::Scaled) {
            // Stretched cues scale with the reported length, so the three-hour case puts the last
            // cue nine times as far as the 1200 s cases.
            EXPECT_NEAR(set.seconds[54], 747.7734944 * *c.seconds / 748.2, 1e-6) << c.name;
        }
        if (c.origin == CueOrigin::Analysis) {
            // An analysed result is preceded by exactly one published set, the stretched cues.
            ASSERT_EQ(published.size(), 1u) << c.name << ": the stretched cues come first";
            EXPECT_EQ(published[0].origin, CueOrigin::Scaled) << c.name;
        }
    }
}

TEST_F(CueSearch, TheCacheSparesTheSecondStartAndADamagedOneIsWrittenAnew) {
    answers->seconds = 1500.0;
    answers->alignment = FullAlignment(true, true, 0.8);
    EXPECT_EQ(find().origin, saver::CueOrigin::Analysis);
    // The first start costs one analysis.
    EXPECT_EQ(answers->align_calls, 1);
    auto again = find();
    EXPECT_EQ(again.origin, saver::CueOrigin::Analysis);
    EXPECT_EQ(answers->align_calls, 1) << "the second start reads the cache";
    // Unit 2 starts at 30 s in the alignment, and it is read back from the cache with its 0.8
    // confidence.
    EXPECT_NEAR(again.seconds[2], 30, 0.001);
    EXPECT_NEAR(again.confidence, 0.8, 0.001);

    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(dir / "cache")) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u) << "one whole file, no leftovers";
    // Each damaged content must cost exactly one new analysis and be replaced by a good file, so
    // the next find is served from the cache again.
    const std::string damages[] = {"", "tavrin-cues 1\n", "garbage", "tavrin-cues 3\nkey x\n"};
    for (const auto& d : damages) {
        std::ofstream(files[0], std::ios::binary | std::ios::trunc) << d;
        int calls = answers->align_calls;
        EXPECT_EQ(find().origin, saver::CueOrigin::Analysis);
        EXPECT_EQ(answers->align_calls, calls + 1) << "damaged: \"" << d << "\"";
        EXPECT_EQ(find().origin, saver::CueOrigin::Analysis);
        EXPECT_EQ(answers->align_calls, calls + 1) << "rewritten after: \"" << d << "\"";
    }
}

TEST_F(CueSearch, CopiesStartedTogetherAnalyseOnceAndAgree) {
    // The first copy's analysis is held until the second copy waits for it.
    std::promise<void> open;
    // The gate keeps the first analysis from returning; aligning is signalled once it has begun.
    answers->gate = open.get_future().share();
    answers->seconds = 1500.0;
    answers->alignment = FullAlignment(true, true, 0.8);
    auto begun = answers->aligning.get_future();
    saver::CueSet first, second;
    std::thread a([&] { first = find_with(answers); });
    // Waits until the first copy is inside its analysis and so holds the claim.
    begun.wait();
    auto other = std::make_shared<ScriptedAnalyser::Answers>();
    other->seconds = 1500.0;
    other->alignment = FullAlignment(false, false, 0.3);  // would differ, were it asked
    std::thread b([&] { second = find_with(other); });
    // Gives the second copy time to find the claim and wait on it. Had it started later, it would
    // read the finished cache and the test would pass without reaching the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    open.set_value();
    a.join();
    b.join();
    EXPECT_EQ(answers->align_calls, 1);
    EXPECT_EQ(other->align_calls, 0) << "the second copy took the first one's result";
    EXPECT_EQ(second.origin, saver::CueOrigin::Analysis);
    // Both copies hold the same cue times.
    EXPECT_EQ(second.seconds, first.seconds);

    // A claim left by a copy that died long ago does not hold anyone up.
    fs::remove_all(dir / "cache");
    std::atomic<bool> cancel{false};
    auto key = saver::KeyOfRecording(search.recording, cancel);
    // A first claim succeeds, and a second on the same key is refused while the first stands.
    ASSERT_TRUE(saver::ClaimAnalysis(search.cache_folder, *key));
    EXPECT_FALSE(saver::ClaimAnalysis(search.cache_folder, *key));
    // Backdating the claim file by an hour makes it stale.
    fs::last_write_time(dir / "cache" / (key->file_name() + ".busy"),
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    // Ignoring the stale claim, this copy analyses for itself. Its 0.3 confidence is too low, so
    // it ends on the stretched cues.
    EXPECT_EQ(find_with(other).origin, saver::CueOrigin::Scaled);
    EXPECT_EQ(other->align_calls, 1);
    EXPECT_FALSE(fs::exists(dir / "cache" / (key->file_name() + ".busy"))) << "released when done";
}

TEST_F(CueSearch, TwoWritersAtOnceLeaveOneWholeFile) {
    std::atomic<bool> cancel{false};
    auto key = saver::KeyOfRecording(search.recording, cancel);
    ASSERT_TRUE(key);
    // Two cue sets told apart by their first time, 1.0 or 2.0.
    saver::CachedCues a{std::vector<double>(55, 1.0), 0.7}, b{std::vector<double>(55, 2.0), 0.9};
    std::atomic<int> torn{0};
    std::atomic<bool> done{false};
    std::thread reader([&] {
        // Every failed read of an existing file counts as torn, so a reader must always see one
        // whole set.
        while (!done) {
            if (fs::exists(dir / "cache" / key->file_name()) && !saver::ReadCachedCues(search.cache_folder, *key, 55))
                ++torn;
        }
    });
    std::thread wa([&] {
        for (int i = 0; i < 200; ++i) saver::WriteCachedCues(search.cache_folder, *key, a);
    });
    std::thread wb([&] {
        for (int i = 0; i < 200; ++i) saver::WriteCachedCues(search.cache_folder, *key, b);
    });
    wa.join();
    wb.join();
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    auto read = saver::ReadCachedCues(search.cache_folder, *key, 55);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->seconds[0] == 1.0 || read->seconds[0] == 2.0);
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir / "cache")) ++files;
    // One file is left, so no temporary files stay behind.
    EXPECT_EQ(files, 1);
}

// The synchronizer with cue times that arrive while the recitation plays.
class NewCues : public SaverTest {
protected:
    // Sets where the recitation stands and advances 300 ms, letting a tick run at that position.
    void tick_at(double position) {
        fake.audio->position = position;
        advance(300);
    }
    // Holds the analysis back until open() and lets the first tick find
    // the stretched cues.
    void hold_analysis() {
        answers->gate = gate.get_future().share();
        // 1496.4 s, twice 748.2 s, doubles every stretched cue.
        answers->seconds = 1496.4;
        answers->alignment = FullAlignment(true, true, 0.9);
    }
    void start_held(const std::string& args) {
        auto begun = answers->aligning.get_future();
        start(args);
        // Returns only once the held analysis has started.
        begun.wait();
    }
    // Lets the analysis end, as the next tick finds it.
    void open() {
        gate.set_value();
        // Waits until the finder is done, so the next tick has the analysed cues.
        cover().cue_finder_for_tests().wait();
    }
    std::promise<void> gate;
};

TEST_F(NewCues, ArrivingMidwayTheRightVerseShowsAtTheNextTick) {
    // A recording twice as long as the stored one, whose analysis puts the
    // rows 10 s apart, verse 1 at 30 s; it is held back until 2 minutes in.
    hold_analysis();
    start_held("/s");
    auto& c = cover();
    advance(2000);  // the first tick takes the stretched cues
    // Row 2's cue is its stretched value, 2 × 2.6788685 s.
    EXPECT_NEAR(saver::CueSeconds(c.List3.List(2)), 2.6788685 * 2, 0.001);
    // Forty ticks at 120 s move the display on until it rests on the row that the stretched cues
    // give for that time.
    for (int i = 0; i < 40; ++i) tick_at(120);
    EXPECT_EQ(c.List1.ListIndex, 6) << "verse 5; verse 6 is stretched to 143 s";
    open();
    tick_at(95.2);  // P = 95: rows up to 8 (cue 90) reached, row 9 at 100
    // Row 2 now holds the analysed 30 s.
    EXPECT_EQ(c.List3.List(2), "30.000");
    EXPECT_EQ(c.List1.ListIndex, 8) << "straight back there, not a row a tick";
    EXPECT_EQ(c.List3.ListIndex, 9);
    EXPECT_EQ(c.Label2.Caption.get(), saver::VerseCaption(c.List1.List(8), true));
    // 99.6 s counts as reaching row 9's 100 s cue, just as 95.2 counted as 95.
    tick_at(99.6);
    EXPECT_EQ(c.List1.ListIndex, 9);
}

TEST_F(NewCues, TheEndOfTheCoverStopsTheAnalysis) {
    hold_analysis();
    start_held("/s");
    press_key(cover_window(), platform::vk::Escape, 27);
    EXPECT_FALSE(app.any_form_loaded());
    // Releasing the forms must cancel the held analysis without waiting for it.
    saver::release_forms();  // as the process does at its end: waits for nothing
    EXPECT_TRUE(answers->cancelled);
    // Opening the gate afterwards lets the held analyser return, so its thread can end.
    gate.set_value();
}

TEST_F(NewCues, InThePreviewTheListsGoTogether) {
    hold_analysis();
    // A foreign host window of 152 x 112 pixels, whose handle is passed after /p.
    platform::WindowHandle host = fake.add_foreign_window("host", {0, 0, 152, 112});
    start_held("/p " + std::to_string(host));
    auto& c = cover();
    advance(2000);
    open();
    // 95.2 s reaches cue 8 at 90 s.
    tick_at(95.2);
    // The preview shows row k + 1 once cue k is reached.
    EXPECT_EQ(c.List1.ListIndex, 9);
    EXPECT_EQ(c.List3.ListIndex, 9);
}

TEST_F(NewCues, ACopyJoiningLateShowsTheVerseOfThePositionAtOnce) {
    start("/s");
    auto& c = cover();
    // The first tick finds the recording already a minute in.
    fake.audio->position = 60.2;  // the recording another copy plays, a minute in
    advance(2000);
    EXPECT_EQ(c.List1.ListIndex, 6) << "verse 5, from 54.24 s";
    EXPECT_EQ(c.List3.ListIndex, 7);
    EXPECT_EQ(c.Label2.Caption.get(), saver::VerseCaption(c.List1.List(6), true));
}

}  // namespace
}  // namespace tavrin::testing
