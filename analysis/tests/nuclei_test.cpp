// Syllable nuclei: one per syllable whatever the tempo, the loudness or
// the noise floor, none in a pause, and the count the alignment weighs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "alignment_model.h"
#include "nuclei.h"
#include "pauses.h"
#include "synthetic.h"

namespace tavrin::analysis {
namespace {

using testing::EnvelopeBuilder;

struct NucleiCase {
    std::string name;
    double seconds_per_syllable;
    float floor_db;
    float speech_db;
};

class NucleiTest : public ::testing::TestWithParam<NucleiCase> {};

TEST_P(NucleiTest, OnePerSyllableAndNoneInPauses) {
    const NucleiCase& c = GetParam();
    EnvelopeBuilder b(c.floor_db, 3);
    const int pieces[] = {7, 23, 41};
    int syllables = 0;
    b.silence(2.0);
    for (const int n : pieces) {
        b.speech(n * c.seconds_per_syllable, c.speech_db, n);
        b.silence(3.0);
        syllables += n;
    }
    const Envelope e = b.take();
    const std::vector<double> nuclei = syllable_nuclei(e, level_scale(e));
    EXPECT_NEAR(static_cast<double>(nuclei.size()), syllables, 2.0) << "syllables spoken: " << syllables;
    EXPECT_EQ(nuclei_before(nuclei, 2.0), 0.0) << "a nucleus in the leading silence";
}

INSTANTIATE_TEST_SUITE_P(Tempi, NucleiTest,
                         ::testing::Values(NucleiCase{"fast", 0.2, -60.0f, -18.0f},
                                           NucleiCase{"medium", 0.3, -60.0f, -18.0f},
                                           NucleiCase{"slow_mujawwad", 1.0, -60.0f, -18.0f},
                                           NucleiCase{"soft", 0.3, -70.0f, -40.0f},
                                           NucleiCase{"noisy", 0.6, -38.0f, -18.0f}),
                         [](const auto& info) { return info.param.name; });

TEST(Nuclei, HeldNoteAndSilenceHaveNoneToSpeakOf) {
    EnvelopeBuilder b(-60.0f, 5);
    b.silence(5.0);
    b.note(8.0, -20.0f);
    b.silence(5.0);
    const Envelope e = b.take();
    EXPECT_LE(syllable_nuclei(e, level_scale(e)).size(), 1u);
}

// The count's cost: nothing when nothing is expected; a short unit forgives
// a syllable or two, a long one a share of its count but not much more.
TEST(Nuclei, CountCostForgivesSlackNotShortfall) {
    const CostModel model;
    EXPECT_EQ(model.syllables(5.0, 0.0), 0.0);
    EXPECT_LT(model.syllables(8.0, 6.0), 1.0);
    EXPECT_LT(model.syllables(103.0, 100.0), 0.5);
    EXPECT_GT(model.syllables(85.0, 100.0), 1.5);
    EXPECT_GT(model.syllables(100.0, 85.0), 1.5);
}

// Once pause lengths are learned, a pause far longer than any verse pause
// found so far (a reciter's rest of half a minute) is no worse a boundary
// than a typical verse pause, even where the boundary pauses vary less than
// the others; a breath is a worse one.
TEST(PauseCost, LengthPastTheTypicalVersePauseIsNoEvidenceAgainstABoundary) {
    CostModel model;
    model.learned_pauses = true;
    model.boundary_log_mean = std::log(2.5), model.boundary_log_spread = 0.3;
    model.inner_log_mean = std::log(0.5), model.inner_log_spread = 0.9;
    const auto cost = [&](double seconds) {
        Candidate c;
        c.real_pause = true;
        c.pause_seconds = seconds;
        return model.boundary(c);
    };
    EXPECT_LE(cost(27.0), cost(2.5));
    EXPECT_LE(cost(27.0), cost(4.0));
    EXPECT_GT(cost(0.5), cost(2.5) + 1.0);
}

}  // namespace
}  // namespace tavrin::analysis
