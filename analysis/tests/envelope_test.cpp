// The speech-band loudness meter on sample arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "speech_band.h"

namespace tavrin::analysis {
namespace {

std::vector<float> tone(long rate, double hz, double amplitude, double seconds) {
    std::vector<float> s(static_cast<std::size_t>(seconds * static_cast<double>(rate)));
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / static_cast<double>(rate)));
    }
    return s;
}

struct ToneCase {
    std::string name;
    long rate;
    double hz;
    double amplitude;
    float low_db, high_db;  // where the level of the steady part must lie
};

class ToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneTest, LevelOfSteadyTone) {
    const ToneCase& c = GetParam();
    SpeechBandMeter meter(c.rate);
    Envelope out;
    const std::vector<float> s = tone(c.rate, c.hz, c.amplitude, 1.0);
    // Fed in uneven pieces, as decoded frames come.
    for (std::size_t at = 0; at < s.size(); at += 1153) {
        meter.add(std::span<const float>(s).subspan(at, std::min<std::size_t>(1153, s.size() - at)), out);
    }
    meter.finish(out);
    const std::vector<float>& levels = out.level_db;
    ASSERT_EQ(levels.size(), 100u);  // 10 ms hops, exactly, whatever the rate
    ASSERT_EQ(out.vowel_bands.size(), 100u);
    for (std::size_t i = 20; i < levels.size(); ++i) {
        EXPECT_GE(levels[i], c.low_db) << i;
        EXPECT_LE(levels[i], c.high_db) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneTest,
                         ::testing::Values(ToneCase{"voice_band_half_scale_11025", 11025, 1000.0, 0.5, -7.5f, -4.5f},
                                           ToneCase{"voice_band_quiet_8000", 8000, 600.0, 0.01, -41.5f, -38.5f},
                                           ToneCase{"hum_is_left_out", 11025, 50.0, 0.5, -100.0f, -25.0f},
                                           ToneCase{"silence_is_the_floor", 12000, 1000.0, 0.0, -100.0f, -100.0f}),
                         [](const auto& info) { return info.param.name; });

TEST(SpeechBand, ToneThenSilenceDropsWithinAFewHops) {
    SpeechBandMeter meter(11025);
    Envelope out;
    std::vector<float> s = tone(11025, 800.0, 0.3, 0.5);
    s.resize(s.size() * 2, 0.0f);
    meter.add(s, out);
    meter.finish(out);
    const std::vector<float>& levels = out.level_db;
    ASSERT_EQ(levels.size(), 100u);
    EXPECT_GT(levels[45], -15.0f);
    EXPECT_LT(levels[55], -60.0f);
}

// A vowel's formants fall in different bands: a tone where the first
// formant of u or i lies is loudest in the low band, one at the first
// formant of a in the middle one, one at the second formant of i in the
// high one, each by a clear margin over the other two.
TEST(SpeechBand, FormantBandsTellTonesApart) {
    struct Case {
        double hz;
        int loudest;  // 0 low, 1 mid, 2 high
    };
    for (const Case c : {Case{380.0, 0}, Case{780.0, 1}, Case{2000.0, 2}}) {
        SpeechBandMeter meter(11025);
        Envelope out;
        meter.add(tone(11025, c.hz, 0.3, 0.5), out);
        const VowelBands& b = out.vowel_bands.at(40);
        const float level[3] = {b.low_db, b.mid_db, b.high_db};
        for (int other = 0; other < 3; ++other) {
            if (other == c.loudest) continue;
            EXPECT_GT(level[c.loudest], level[other] + 6.0f) << c.hz << " Hz, band " << other;
        }
    }
}

}  // namespace
}  // namespace tavrin::analysis
