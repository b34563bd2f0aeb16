// The audio player on real files. These follow GStreamer's real-time clock,
// so they wait on it; the clip is kept to two seconds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gst/gst_audio_player.h"

namespace tavrin::platform::x11 {
namespace {

namespace fs = std::filesystem;
using gst::GstAudioPlayer;
using namespace std::chrono_literals;

// Clips are made once for the whole suite, in a directory named after the process id so that runs
// in parallel processes keep apart; each test is skipped when the tools could not make them.
class AudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("tavrin-audio-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        const std::string wav = (dir_ / "tone.wav").string(), mp3 = (dir_ / "tone.mp3").string();
        // sox writes a 2 s, 440 Hz mono tone at 44100 Hz, and lame encodes it twice: once plain,
        // once with an ID3v2 tag padded to 12000 bytes ahead of the first audio frame. The paths
        // are quoted for the shell, and && stops at the first failing tool.
        const std::string cmd = "sox -q -n -r 44100 -c 1 '" + wav + "' synth 2 sine 440 && lame --quiet '" + wav +
                                "' '" + mp3 + "' && lame --quiet --add-id3v2 --tt Tagged --pad-id3v2-size 12000 '" +
                                wav + "' '" + (dir_ / "tagged.mp3").string() + "'";
        made_ = std::system(cmd.c_str()) == 0;
        // Carries the audio extension but holds text, for the case that must fail to play.
        std::ofstream(dir_ / "words.mp3") << "This is text, not audio.\n";
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body, so no test runs against clips that are not
        // there.
        if (!made_) GTEST_SKIP() << "sox and lame could not make the test clip";
    }

    // Records a failure when there is no position and returns -1.0, so that comparisons made with
    // the result fail as well.
    static double position(GstAudioPlayer& player) {
        auto p = player.current_position();
        EXPECT_TRUE(p.ok());
        return p.ok() ? *p : -1.0;
    }

    static inline fs::path dir_;
    static inline bool made_ = false;
};

TEST_F(AudioTest, PositionRunsInRealTimeThenHoldsAtTheEnd) {
    GstAudioPlayer player;
    player.set_file((dir_ / "tone.mp3").string());
    EXPECT_FALSE(player.current_position().ok()) << "nothing plays before run()";
    auto started = player.run();
    ASSERT_TRUE(started.ok()) << started.error().message;

    const auto t0 = std::chrono::steady_clock::now();
    // After 600 ms the position must exceed 0.2 s, which leaves slack for the pipeline to start;
    // after 600 ms more it must have gained at least 0.3 s, yet never run ahead of the wall time
    // since t0 by more than 0.1 s.
    std::this_thread::sleep_for(600ms);
    const double early = position(player);
    std::this_thread::sleep_for(600ms);
    const double later = position(player);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GT(early, 0.2);
    EXPECT_GT(later, early + 0.3);
    EXPECT_LE(later, elapsed + 0.1) << "faster than real time";

    // Past the end (about 2 s; the encoder adds a few milliseconds).
    std::this_thread::sleep_for(1500ms);
    const double end1 = position(player);
    std::this_thread::sleep_for(300ms);
    const double end2 = position(player);
    EXPECT_NEAR(end1, 2.0, 0.15);
    // Exact equality: once the audio has ended, the position stays where it stopped rather than
    // creeping on.
    EXPECT_DOUBLE_EQ(end1, end2);
}

// run() hands the start to GStreamer and returns: the position reads as a
// position at once (0 until the audio begins), also for a recording that
// opens with a large tag before its first frame.
TEST_F(AudioTest, ThePositionReadsAtOnceAfterRun) {
    for (const char* name : {"tone.mp3", "tagged.mp3"}) {
        GstAudioPlayer player;
        player.set_file((dir_ / name).string());
        auto started = player.run();
        ASSERT_TRUE(started.ok()) << name << ": " << started.error().message;
        auto p = player.current_position();
        ASSERT_TRUE(p.ok()) << name << ": " << p.error().message;
        EXPECT_GE(*p, 0.0) << name;
        EXPECT_LT(*p, 1.0) << name;
        std::this_thread::sleep_for(700ms);
        EXPECT_GT(position(player), 0.2) << name;
    }
}

TEST_F(AudioTest, RunFailsAtOnceForFilesThatCannotPlay) {
    const fs::path unreadable = dir_ / "locked.mp3";
    fs::copy_file(dir_ / "tone.mp3", unreadable, fs::copy_options::overwrite_existing);
    fs::permissions(unreadable, fs::perms::none);
    // A process running as root can read the file despite its empty permissions, so that case is
    // skipped there.
    const bool root_reads_anyway = access(unreadable.c_str(), R_OK) == 0;

    struct Case {
        fs::path file;
        const char* what;
    } cases[] = {
        {dir_ / "absent.mp3", "missing"}, {dir_ / "words.mp3", "text"}, {dir_, "folder"}, {unreadable, "unreadable"}};
    for (const auto& c : cases) {
        if (c.file == unreadable && root_reads_anyway) continue;
        GstAudioPlayer player;
        player.set_file(c.file.string());
        auto result = player.run();
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_FALSE(player.current_position().ok()) << c.what;
    }
}

TEST_F(AudioTest, SettingAnotherFileStopsThePlayback) {
    GstAudioPlayer player;
    player.set_file((dir_ / "tone.mp3").string());
    ASSERT_TRUE(player.run().ok());
    // Switching to a missing file must drop the running playback: there is no position afterwards,
    // and run() fails for the new file.
    player.set_file((dir_ / "absent.mp3").string());
    EXPECT_FALSE(player.current_position().ok());
    EXPECT_FALSE(player.run().ok());
}

}  // namespace
}  // namespace tavrin::platform::x11
