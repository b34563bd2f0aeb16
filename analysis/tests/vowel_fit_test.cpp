// Vowel colours against the script's marks: the boundary between two units
// is where the sound matches the end of one and the start of the next, and
// no answer is given where nothing can be compared.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "vowel_fit.h"

namespace tavrin::analysis {
namespace {

// Formant bands of one hop of a vowel, as a voice gives them, with some
// spread from syllable to syllable.
VowelBands bands_of(char vowel, std::mt19937& dice) {
    std::normal_distribution<float> spread(0.0f, 3.0f);
    const float base = -30.0f + spread(dice);
    switch (vowel) {
        case 'a': return {base - 6.0f + spread(dice), base + spread(dice), base - 14.0f + spread(dice)};
        case 'i': return {base + spread(dice), base - 12.0f + spread(dice), base - 4.0f + spread(dice)};
        default: return {base + spread(dice), base - 10.0f + spread(dice), base - 22.0f + spread(dice)};
    }
}

// An envelope with one nucleus every 20 hops sounding `spoken`, and its nuclei.
struct Spoken {
    Envelope envelope;
    std::vector<double> nuclei;
};

Spoken speak(const std::string& spoken, std::uint32_t seed) {
    std::mt19937 dice(seed);
    Spoken s;
    for (const char v : spoken) {
        s.nuclei.push_back(static_cast<double>(s.envelope.vowel_bands.size() + 10) * s.envelope.hop_seconds);
        const VowelBands b = bands_of(v, dice);
        for (int h = 0; h < 20; ++h) s.envelope.vowel_bands.push_back(b);
    }
    s.envelope.level_db.assign(s.envelope.vowel_bands.size(), -30.0f);
    return s;
}

TEST(VowelFit, TheBoundaryIsWhereTheVowelsMatchBothUnits) {
    const std::string before = "uaiaaiuaia", after = "iauuaiauai";
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        const Spoken s = speak(before + after, seed);
        const std::vector<VowelColour> colours = vowel_colours(s.envelope, s.nuclei);
        ASSERT_EQ(colours.size(), s.nuclei.size());
        const std::optional<double> right = vowel_fit(colours, before.size(), before, after);
        ASSERT_TRUE(right);
        EXPECT_GT(*right, 1.0) << seed;
        for (std::size_t at = before.size() - 3; at <= before.size() + 3; ++at) {
            if (at == before.size()) continue;
            const std::optional<double> wrong = vowel_fit(colours, at, before, after);
            if (!wrong) continue;
            EXPECT_LT(*wrong, *right - 0.3) << "seed " << seed << ", at " << at;
        }
    }
}

// The first syllable after the boundary run into the last one before it:
// the boundary is still found there, not a syllable off.
TEST(VowelFit, ASyllableRunIntoTheBoundaryStillFindsIt) {
    const std::string before = "uaiaaiuaia", after = "iauuaiauai";
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        const Spoken s = speak(before + after.substr(1), seed);
        const std::vector<VowelColour> colours = vowel_colours(s.envelope, s.nuclei);
        const std::optional<double> right = vowel_fit(colours, before.size(), before, after);
        ASSERT_TRUE(right);
        for (const std::size_t at : {before.size() - 1, before.size() + 1}) {
            const std::optional<double> wrong = vowel_fit(colours, at, before, after);
            if (!wrong) continue;
            EXPECT_LT(*wrong, *right) << "seed " << seed << ", at " << at;
        }
    }
}

TEST(VowelFit, NothingToCompareGivesNoAnswer) {
    const Spoken s = speak("aiuaiuaiuaiu", 7);
    const std::vector<VowelColour> colours = vowel_colours(s.envelope, s.nuclei);
    struct Case {
        const char* name;
        std::size_t at;
        std::string before, after;
    };
    for (const Case& c :
         {Case{"too few syllables before", 2, "ai", "uaiuai"}, Case{"too few marks after", 6, "aiuaiu", "ai"},
          Case{"at the end of the nuclei", 11, "aiuaiu", "aiuaiu"},
          Case{"one vowel throughout", 6, "aaaaaa", "aaaaaa"}}) {
        EXPECT_FALSE(vowel_fit(colours, c.at, c.before, c.after)) << c.name;
    }
    Envelope plain;  // a made-up envelope without formant bands
    plain.level_db.assign(100, -30.0f);
    EXPECT_TRUE(vowel_colours(plain, {0.1, 0.3, 0.5}).empty());
}

}  // namespace
}  // namespace tavrin::analysis
