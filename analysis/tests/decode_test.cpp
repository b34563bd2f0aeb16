// Decoding real MP3 files into envelopes, and refusing what is not one.
// The fixtures are made at test time: sox writes the sound, lame encodes it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tavrin/analysis/recording.h"

namespace tavrin::analysis {
namespace {

namespace fs = std::filesystem;

// Fixture shared by the decode tests: the suite makes one directory and one MP3 in it, each test
// reads it or writes its own files next to it, and the whole directory is removed when the suite
// ends.
class DecodeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps two runs at the same time from sharing or deleting each
        // other's files.
        dir_ = fs::temp_directory_path() / ("tavrin-analysis-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // One second of a 700 Hz tone, one second of silence, a second tone.
        const std::string wav = (dir_ / "tone.wav").string();
        // sox joins three one-second pieces with ':', the middle one at volume 0, giving tone from
        // 0 to 1 s, silence to 2 s and tone again to 3 s; '&&' makes lame run only if sox
        // succeeded.
        const std::string make =
            "sox -n -r 44100 -c 2 '" + wav +
            "' synth 1 sine 700 vol 0.5 : synth 1 sine 700 vol 0 : synth 1 sine 700 vol 0.5 2>/dev/null && "
            "lame --quiet -b 128 '" +
            wav + "' '" + (dir_ / "tone.mp3").string() + "'";
        // A nonzero status, as when sox or lame is not installed, fails the suite setup, so no
        // test runs against a file that was never made.
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    static std::string path(const char* name) { return (dir_ / name).string(); }
    static std::string bytes_of(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    static inline fs::path dir_;
    // A fresh false flag for each test; only CancelStopsIt sets it.
    std::atomic<bool> cancel{false};
};

TEST_F(DecodeTest, ToneSilenceTone) {
    const Expected<Envelope> e = read_envelope(path("tone.mp3"), cancel);
    ASSERT_TRUE(e) << e.error().message;
    // Hops of 0.01 s give 100 levels a second, so the 3 s file has about 300: index 50 falls in
    // the first tone, 150 in the silence, 250 in the second tone.
    EXPECT_DOUBLE_EQ(e->hop_seconds, 0.01);
    EXPECT_NEAR(e->seconds, 3.0, 0.06);
    EXPECT_NEAR(static_cast<double>(e->level_db.size()), e->seconds * 100.0, 1.0);
    EXPECT_GT(e->level_db[50], -12.0f);   // the tone, in the speech band
    EXPECT_LT(e->level_db[150], -60.0f);  // the silence
    EXPECT_GT(e->level_db[250], -12.0f);
    const std::vector<Pause> pauses = find_pauses(*e);
    ASSERT_FALSE(pauses.empty());
    // The first pause must end where the second tone begins, near 2 s.
    EXPECT_NEAR(pauses.front().end_seconds, 2.0, 0.08);
}

TEST_F(DecodeTest, NamesInArabicAndAHugeTagDecodeTheSame) {
    // An ID3v2 tag of 6 MB (all padding) in front: skipped, never read into memory.
    const std::string name = path("\xd8\xb3\xd9\x88\xd8\xb1\xd8\xa9.mp3");
    // 6 << 20 is 6 MiB of zero padding.
    const std::size_t tag = 6u << 20;
    std::string header = "ID3\x03";
    header += std::string(2, '\0');
    // The tag size is written as four bytes of seven bits each, most significant first: 0x600000
    // gives 0x03, 0x00, 0x00, 0x00.
    for (const int shift : {21, 14, 7, 0}) header += static_cast<char>((tag >> shift) & 0x7f);
    write(name, header + std::string(tag, '\0') + bytes_of(path("tone.mp3")));
    const Expected<Envelope> e = read_envelope(name, cancel);
    ASSERT_TRUE(e) << e.error().message;
    EXPECT_NEAR(e->seconds, 3.0, 0.06);
}

TEST_F(DecodeTest, TruncatedFileGivesWhatDecoded) {
    const std::string whole = bytes_of(path("tone.mp3"));
    // Keeping half the bytes of the 3 s file should still give about 1.5 s of envelope.
    write(path("half.mp3"), whole.substr(0, whole.size() / 2));
    const Expected<Envelope> e = read_envelope(path("half.mp3"), cancel);
    ASSERT_TRUE(e) << e.error().message;
    EXPECT_NEAR(e->seconds, 1.5, 0.1);
}

TEST_F(DecodeTest, CorruptMiddleIsDecodedAround) {
    std::string bytes = bytes_of(path("tone.mp3"));
    // 3000 bytes a third of the way in are overwritten; decoding must go on past them and still
    // cover more than 2 s.
    for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 3000; ++i) bytes[i] = static_cast<char>(i * 7);
    write(path("corrupt.mp3"), bytes);
    const Expected<Envelope> e = read_envelope(path("corrupt.mp3"), cancel);
    ASSERT_TRUE(e) << e.error().message;
    EXPECT_GT(e->seconds, 2.0);
}

TEST_F(DecodeTest, CancelStopsIt) {
    // Set before the call, so the read must fail with a message that names cancelling.
    cancel = true;
    const Expected<Envelope> e = read_envelope(path("tone.mp3"), cancel);
    ASSERT_FALSE(e);
    EXPECT_NE(e.error().message.find("cancelled"), std::string::npos);
}

TEST_F(DecodeTest, RefusesWhatIsNoRecording) {
    write(path("empty.mp3"), "");
    write(path("text.mp3"), std::string(20000, 'x') + "not a recording\n");
    // A directory and a FIFO under .mp3 names; opening a FIFO for reading would wait for a writer,
    // so it must be refused by its file type.
    fs::create_directories(dir_ / "folder.mp3");
    ASSERT_EQ(::mkfifo(path("fifo.mp3").c_str(), 0600), 0);
    struct Bad {
        const char* name;
        const char* says;
    };
    // Each case pairs a file name with text its error message must contain.
    for (const Bad bad : {Bad{"missing.mp3", "no such file"}, Bad{"empty.mp3", "empty"}, Bad{"text.mp3", "MPEG"},
                          Bad{"folder.mp3", "not a regular file"}, Bad{"fifo.mp3", "not a regular file"}}) {
        SCOPED_TRACE(bad.name);
        const Expected<Envelope> e = read_envelope(path(bad.name), cancel);  // a FIFO must not block
        ASSERT_FALSE(e);
        EXPECT_NE(e.error().message.find(bad.says), std::string::npos) << e.error().message;
    }
}

}  // namespace
}  // namespace tavrin::analysis
