// The look at a file's start that both audio players make before playing:
// MPEG audio frames are recognised after an ID3v2 tag and anywhere in the
// first few kilobytes; text, a lone header and frames that disagree are not.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <cstring>
#include <vector>

#include "audio/length_counter.h"
#include "audio/mpeg_audio_sniff.h"

namespace tavrin::platform::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An MPEG-1 layer III frame at 128 kbit/s, 44.1 kHz: 417 bytes.
Bytes frame(std::uint8_t rate_bits = 0x90) {
    // 0xFF 0xFB makes it MPEG-1 layer III; rate_bits 0x90 gives bit-rate index 9 (128 kbit/s) and
    // rate index 0 (44.1 kHz), so 144 × 128000 / 44100 = 417.96, cut to 417. The zero body holds
    // no other 0xFF byte.
    Bytes f(417, 0);
    f[0] = 0xFF;
    f[1] = 0xFB;
    f[2] = rate_bits;
    return f;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The body size goes into four 7-bit bytes, the form after_tag decodes; the flag byte stays 0, so
// no footer is counted.
Bytes id3_tag(std::uint32_t body) {
    Bytes tag(10 + body, 0);
    const std::uint8_t header[10] = {'I',
                                     'D',
                                     '3',
                                     4,
                                     0,
                                     0,
                                     static_cast<std::uint8_t>((body >> 21) & 0x7F),
                                     static_cast<std::uint8_t>((body >> 14) & 0x7F),
                                     static_cast<std::uint8_t>((body >> 7) & 0x7F),
                                     static_cast<std::uint8_t>(body & 0x7F)};
    std::copy(std::begin(header), std::end(header), tag.begin());
    return tag;
}

// The reader keeps a reference to `file`, which must outlive it; a read at or past the end gives
// 0.
ReadAt reader(const Bytes& file) {
    return [&file](std::uint64_t offset, std::span<std::uint8_t> into) -> std::size_t {
        if (offset >= file.size()) return 0;
        const std::size_t n = std::min<std::size_t>(into.size(), file.size() - offset);
        std::memcpy(into.data(), file.data() + offset, n);
        return n;
    };
}

bool sniff(const Bytes& file) { return looks_like_mpeg_audio(reader(file)); }

Bytes frames(int count, std::uint8_t rate_bits = 0x90) {
    Bytes out;
    for (int i = 0; i < count; ++i) out = join({out, frame(rate_bits)});
    return out;
}

TEST(MpegAudioSniff, FramesAreFoundAndOtherBytesRefused) {
    const Bytes text(800, 'x');
    Bytes tag_holding_frames = id3_tag(834);
    const Bytes two = join({frame(), frame()});
    std::copy(two.begin(), two.end(), tag_holding_frames.begin() + 10);
    // The 834-byte tag body is exactly two frames, and the look starts after the tag, so it sees
    // only text. 0x94 sets rate index 1 (48 kHz), so the second frame is of another stream. 0xF0
    // sets bit-rate index 15, which is refused. The 20000-byte tag is longer than the 8192-byte
    // look.
    struct Case {
        const char* name;
        Bytes file;
        bool audio;
    } cases[] = {
        {"two frames", join({frame(), frame()}), true},
        {"after junk", join({Bytes(100, 0), frame(), frame()}), true},
        {"after an ID3v2 tag larger than the look", join({id3_tag(20000), frame(), frame()}), true},
        {"frames only inside the tag", join({tag_holding_frames, text, text}), false},
        {"text", join({text, text}), false},
        {"a lone header", join({frame(), text}), false},
        {"a different sample rate next", join({frame(0x90), frame(0x94)}), false},
        {"a reserved bit rate", join({frame(0xF0), frame(0xF0)}), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(sniff(c.file), c.audio) << c.name;
}

// The length a player without a sound device plays for: every frame's
// 1152 samples at 44.1 kHz, wherever the frames are.
TEST(MpegAudioSniff, LengthCountsEveryFrameOfTheStream) {
    const double frame_time = 1152.0 / 44100.0;
    // Text and the 0x20 run hold no 0xFF byte, so one search steps over each; the 48 kHz frames
    // fail the same-stream check against the first frame and are stepped over header by header.
    struct Case {
        const char* name;
        Bytes file;
        int frames;
    } cases[] = {
        {"1000 frames", frames(1000), 1000},
        {"after an ID3v2 tag", join({id3_tag(5000), frames(10)}), 10},
        {"junk between frames is stepped over", join({frames(3), Bytes(50, 0x20), frames(4)}), 7},
        {"frames of another sample rate are not counted", join({frames(3), frames(2, 0x94), frames(3)}), 6},
        {"text", Bytes(5000, 'x'), 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(mpeg_audio_seconds(reader(c.file)), c.frames * frame_time, 1e-9) << c.name;
}

// A recording of `head`, then `zeros` zero bytes, then `tail`, made up as
// it is read; `reads` counts the reads.
ReadAt padded_reader(const Bytes& head, std::uint64_t zeros, const Bytes& tail, int& reads) {
    // Bytes are made up on each read, so the 16 MiB of zeros take no memory.
    return [&head, zeros, &tail, &reads](std::uint64_t offset, std::span<std::uint8_t> into) -> std::size_t {
        ++reads;
        const std::uint64_t size = head.size() + zeros + tail.size();
        if (offset >= size) return 0;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), size - offset));
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t at = offset + i;
            into[i] = at < head.size() ? head[at] : at >= head.size() + zeros ? tail[at - head.size() - zeros] : 0;
        }
        return n;
    };
}

TEST(MpegAudioSniff, ARunOfZerosIsCrossedAndACountToldToStopSaysSo) {
    const double frame_time = 1152.0 / 44100.0;
    const Bytes head = frames(3), tail = frames(2);
    const std::uint64_t zeros = 16ull << 20;
    int reads = 0;
    AudioLength all = mpeg_audio_length(padded_reader(head, zeros, tail, reads), [] { return true; });
    EXPECT_TRUE(all.whole);
    EXPECT_NEAR(all.seconds, 5 * frame_time, 1e-9) << "the frames after the zeros are counted";
    int asked = 0;
    // The first yes reads the window holding the three head frames, two more read windows of
    // zeros, and the fourth question, answered no, stops the count before the tail: 3 of the 5
    // frames.
    AudioLength cut = mpeg_audio_length(padded_reader(head, zeros, tail, reads), [&] { return ++asked <= 3; });
    EXPECT_FALSE(cut.whole);
    EXPECT_EQ(asked, 4) << "asked before every read, and no read after a no";
    EXPECT_LT(cut.seconds, all.seconds);
}

TEST(LengthCounter, CountsOnItsOwnThreadAndStopsWhenDestroyedOrPastItsBound) {
    // A count that only ends when told: destroying the counter tells it.
    std::thread::id counted_on;
    {
        // The count ends only when go_on says no; with an hour's budget that happens only once the
        // destructor raises the stop flag, so result() stays empty here.
        LengthCounter endless(
            [&](const std::function<bool()>& go_on) {
                counted_on = std::this_thread::get_id();
                while (go_on()) std::this_thread::yield();
                return AudioLength{1.0, false};
            },
            std::chrono::hours(1));
        EXPECT_FALSE(endless.result().has_value());
    }
    // counted_on is written on the counting thread and read after the destructor's join.
    EXPECT_NE(counted_on, std::this_thread::get_id());
    // A bound already passed: the count is told to stop at its first question.
    LengthCounter bounded(
        [](const std::function<bool()>& go_on) {
            return AudioLength{0.0, go_on()};
        },
        std::chrono::milliseconds(0));
    // The wait is bounded so that a counter that never finishes fails the test rather than hanging
    // it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!bounded.result() && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    ASSERT_TRUE(bounded.result().has_value());
    EXPECT_FALSE(bounded.result()->whole);
}

}  // namespace
}  // namespace tavrin::platform::audio
