// Pauses found in made-up envelopes: clean and noisy floors, reverberation
// tails, and the dips between words that are not pauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "pauses.h"
#include "synthetic.h"

namespace tavrin::analysis {
namespace {

struct PauseCase {
    std::string name;
    float floor_db;
    float speech_db;
    double reverb_db_per_second;
    std::vector<double> gaps;  // pauses between stretches of speech
};

// Pauses of 0.3, 0.8, 2, 15 and 0.5 s. A room whose tail falls 80 dB a
// second (RT60 0.75 s) hides a pause shorter than about half a second.
const std::vector<double> kGaps{0.3, 0.8, 2.0, 15.0, 0.5};
const std::vector<double> kGapsInARoom{0.6, 0.8, 2.0, 15.0, 1.2};

class PauseTest : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseTest, FindsEachPauseAndWhereSpeechResumes) {
    const PauseCase& c = GetParam();
    testing::EnvelopeBuilder b(c.floor_db, 5);
    b.reverb_decay_db_per_second(c.reverb_db_per_second);
    b.silence(2.0);
    const std::vector<double>& gaps = c.gaps;
    std::vector<double> onsets{b.now()};
    b.speech(3.0, c.speech_db);
    for (const double gap : gaps) {
        b.silence(gap);
        onsets.push_back(b.now());
        b.speech(4.0, c.speech_db);
    }
    b.silence(1.0);
    const std::vector<Pause> pauses = find_pauses(b.take());
    // The leading silence, the gaps and the trailing silence.
    ASSERT_EQ(pauses.size(), gaps.size() + 2);
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        EXPECT_NEAR(pauses[i].end_seconds, onsets[i], 0.04) << "onset " << i;
    }
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        // A tail may hide the first part of a pause, never more than half of a short one.
        const double length = pauses[i + 1].end_seconds - pauses[i + 1].start_seconds;
        EXPECT_GT(length, gaps[i] * 0.5) << "gap " << i;
        EXPECT_LT(length, gaps[i] + 0.05) << "gap " << i;
        EXPECT_GT(pauses[i + 1].depth_db, 10.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Floors, PauseTest,
                         ::testing::Values(PauseCase{"clean", -90.0f, -18.0f, 0.0, kGaps},
                                           PauseCase{"noise_22_db_down", -40.0f, -18.0f, 0.0, kGaps},
                                           PauseCase{"quiet_voice_on_hiss", -62.0f, -40.0f, 0.0, kGaps},
                                           PauseCase{"reverberant_room", -60.0f, -18.0f, 80.0, kGapsInARoom}),
                         [](const auto& info) { return info.param.name; });

TEST(Pauses, GapsBetweenWordsAreNotPauses) {
    testing::EnvelopeBuilder b(-60.0f, 8);
    b.speech(30.0);
    const Envelope e = b.take();
    EXPECT_TRUE(find_pauses(e).empty());
    // ... but they are there to be found as dips, for joined verses.
    EXPECT_GT(quiet_stretches(e, kMinDipSeconds).size(), 20u);
}

TEST(Pauses, SoftSoundsStandAboveTheFloor) {
    // On a noisy floor, a soft held sound inside a word (4 dB above the
    // noise) is as quiet as a pause by the thresholds; only a pause proper
    // lies on the floor itself.
    testing::EnvelopeBuilder b(-40.0f, 12);
    b.silence(2.0);
    b.speech(4.0);
    b.silence(0.8);
    b.speech(4.0);
    b.note(0.8, -36.0f);
    b.speech(4.0);
    const std::vector<Pause> pauses = find_pauses(b.take());
    ASSERT_EQ(pauses.size(), 3u);
    EXPECT_LT(pauses[1].above_floor, 0.1f);
    EXPECT_GT(pauses[2].above_floor, 0.15f);
}

TEST(Pauses, LoudnessThatDriftsKeepsItsPauses) {
    // The voice fades from -12 to -36 dB over ten minutes; the floor stays.
    testing::EnvelopeBuilder b(-65.0f, 11);
    int found_expected = 0;
    for (int i = 0; i < 60; ++i) {
        b.speech(8.0, -12.0f - 0.4f * static_cast<float>(i));
        b.silence(1.0);
        ++found_expected;
    }
    EXPECT_EQ(find_pauses(b.take()).size(), static_cast<std::size_t>(found_expected));
}

TEST(Pauses, QuietToTheEndRunsToTheEnd) {
    // A recording that ends on a soft sound a little above the floor, too
    // soft to be speech: the last pause runs to the end, with no onset.
    for (const float tail_db : {-52.0f, -50.0f, -48.0f}) {
        testing::EnvelopeBuilder b(-60.0f, 3);
        b.silence(1.0);
        b.speech(4.0);
        b.silence(1.0);
        b.note(0.3, tail_db);
        const Envelope e = b.take();
        const std::vector<Pause> pauses = find_pauses(e);
        ASSERT_EQ(pauses.size(), 2u) << tail_db;
        EXPECT_NEAR(pauses.back().end_seconds, static_cast<double>(e.level_db.size()) * e.hop_seconds, 1e-9) << tail_db;
    }
}

// The scale slides a minute's window along the recording a second at a
// time; each second's floor and speech level are the 5 % and 90 % shares
// of the levels in its window, as sorting the window would give them.
TEST(Pauses, TheScaleIsTheShareOfEachSecondsWindow) {
    std::mt19937 dice(11);
    std::uniform_real_distribution<float> level(-90.0f, -5.0f);
    Envelope e;
    for (int i = 0; i < 15000; ++i) e.level_db.push_back(i % 3000 < 400 ? -100.0f : level(dice));
    const LevelScale scale = level_scale(e);
    ASSERT_EQ(scale.floor_db.size(), 150u);
    const auto share = [&](std::size_t lo, std::size_t hi, float fraction) {
        std::vector<float> w(e.level_db.begin() + static_cast<std::ptrdiff_t>(lo),
                             e.level_db.begin() + static_cast<std::ptrdiff_t>(hi));
        std::sort(w.begin(), w.end());
        return w[static_cast<std::size_t>(fraction * static_cast<float>(w.size() - 1))];
    };
    for (std::size_t second = 0; second < 150; second += 7) {
        const std::size_t centre = second * 100 + 50;
        const std::size_t lo = centre > 3000 ? centre - 3000 : 0, hi = std::min<std::size_t>(15000, centre + 3000);
        EXPECT_NEAR(scale.floor_db[second], share(lo, hi, 0.05f), 0.01) << second;
        EXPECT_NEAR(scale.speech_db[second], share(lo, hi, 0.90f), 0.01) << second;
    }
}

}  // namespace
}  // namespace tavrin::analysis
