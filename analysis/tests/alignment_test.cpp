// The alignment on made-up recitations: where each unit starts, which
// optional units are there, and how sure the result says it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "synthetic.h"
#include "tavrin/analysis/recording.h"

namespace tavrin::analysis {
namespace {

using testing::RecitationPlan;
using testing::recite;
using testing::sura_like_units;

struct AlignCase {
    std::string name;
    RecitationPlan plan;
    double tolerance = 0.1;        // seconds, for every present unit not listed in `loose`
    std::vector<int> loose;        // units allowed to miss (joined ones) ...
    double loose_tolerance = 1e9;  // ... by up to this much
};

std::vector<bool> all_but(std::initializer_list<int> absent) {
    std::vector<bool> present(55, true);
    for (const int i : absent) present[static_cast<std::size_t>(i)] = false;
    return present;
}

RecitationPlan base() {
    RecitationPlan p;
    p.units = sura_like_units();
    return p;
}

std::vector<AlignCase> align_cases() {
    std::vector<AlignCase> cases;
    cases.push_back({"plain", base(), 0.1, {}});
    {
        RecitationPlan p = base();
        p.breath_every_seconds = 9.0;
        p.breath_seconds = 0.5;
        p.gap_seconds = 1.6;
        p.long_pause_inside = {10, 30};
        cases.push_back({"breaths_and_long_pauses_inside_verses", p, 0.1, {}});
    }
    {
        RecitationPlan p = base();
        p.joined = {12, 40};
        // Nothing marks where a joined unit starts but the syllables of the
        // units around it: by those it comes out within half a second.
        cases.push_back({"two_verses_joined", p, 0.1, {12, 40}, 0.5});
    }
    {
        RecitationPlan p = base();
        p.present = all_but({0, 54});
        p.lead_seconds = 75.0;
        cases.push_back({"no_istiadha_no_closing_long_lead", p, 0.1, {}});
    }
    {
        RecitationPlan p = base();
        p.present = all_but({1});
        p.seconds_per_letter = 0.55;
        p.floor_db = -38.0f;
        cases.push_back({"slow_noisy_no_basmala", p, 0.1, {}});
    }
    {
        RecitationPlan p = base();
        p.seconds_per_letter = 0.2;
        p.gap_seconds = 0.9;
        cases.push_back({"fast", p, 0.1, {}});
    }
    {
        RecitationPlan p = base();
        p.reverb_db_per_second = 80.0;
        cases.push_back({"reverberant", p, 0.15, {}});
    }
    {
        // The tail fills a short verse pause: it never gets near the floor
        // that the other pauses show.
        RecitationPlan p = base();
        p.reverb_db_per_second = 80.0;
        p.short_gap = {30};
        cases.push_back({"reverberant_short_pause", p, 0.15, {}});
    }
    return cases;
}

class AlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignTest, FindsEveryUnitStart) {
    const AlignCase& c = GetParam();
    const testing::Recitation r = recite(c.plan);
    const Alignment a = align_units(r.envelope, find_pauses(r.envelope), r.units);
    ASSERT_EQ(a.units.size(), r.units.size());
    for (std::size_t i = 0; i < r.units.size(); ++i) {
        SCOPED_TRACE("unit " + std::to_string(i));
        const bool present = r.starts[i] >= 0.0;
        EXPECT_EQ(a.units[i].present, present);
        const bool loose = std::find(c.loose.begin(), c.loose.end(), static_cast<int>(i)) != c.loose.end();
        if (present) {
            EXPECT_NEAR(a.units[i].start_seconds, r.starts[i], loose ? c.loose_tolerance : c.tolerance);
        }
    }
    EXPECT_GE(a.confidence, kLowConfidence);
    EXPECT_NEAR(a.seconds_per_letter, c.plan.seconds_per_letter, 0.25 * c.plan.seconds_per_letter);
}

INSTANTIATE_TEST_SUITE_P(Recitations, AlignTest, ::testing::ValuesIn(align_cases()),
                         [](const auto& info) { return info.param.name; });

// Recordings that are not this sura, or not all of it, must say so.
struct NegativeCase {
    std::string name;
    Envelope envelope;
};

std::vector<NegativeCase> negative_cases() {
    std::vector<NegativeCase> cases;
    const std::vector<Unit> units = sura_like_units();
    {
        RecitationPlan p = base();
        p.gap_seconds = 0.0;
        p.joined.clear();
        for (int i = 0; i < 55; ++i) p.joined.push_back(i);
        cases.push_back({"no_pauses", recite(p).envelope});
    }
    {
        RecitationPlan p = base();
        testing::Dice dice(9);
        for (std::size_t i = 2; i + 2 < p.units.size(); ++i) {
            std::swap(p.units[i], p.units[static_cast<std::size_t>(dice.uniform(static_cast<double>(i), 53.99))]);
        }
        cases.push_back({"verses_shuffled", recite(p).envelope});
    }
    {
        Envelope whole = recite(base()).envelope;
        whole.level_db.resize(whole.level_db.size() / 2);
        whole.seconds /= 2.0;
        cases.push_back({"cut_at_half", whole});
    }
    {
        // Held notes of half a second to two seconds, in phrases with rests: music.
        testing::EnvelopeBuilder b(-60.0f, 3);
        testing::Dice dice(4);
        while (b.now() < 900.0) {
            b.note(dice.uniform(0.5, 2.0), static_cast<float>(dice.uniform(-20.0, -10.0)));
            if (dice.uniform(0.0, 1.0) < 0.3) b.silence(dice.uniform(0.3, 3.0));
        }
        cases.push_back({"music", b.take()});
    }
    return cases;
}

class NegativeTest : public ::testing::TestWithParam<NegativeCase> {};

TEST_P(NegativeTest, ComesOutBelowLowConfidence) {
    const Envelope& e = GetParam().envelope;
    const std::vector<Unit> units = sura_like_units();
    const Alignment a = align_units(e, find_pauses(e), units);
    EXPECT_LT(a.confidence, kLowConfidence);
}

INSTANTIATE_TEST_SUITE_P(NotThisSura, NegativeTest, ::testing::ValuesIn(negative_cases()),
                         [](const auto& info) { return info.param.name; });

// Pauses inside verses as long as those between them, and a tempo that
// wanders from verse to verse: a run of verses can slide by one at little
// cost. Or many verses joined without a pause. The alignment must then
// either find the starts or say it is unsure.
RecitationPlan breaths_as_long_as_verse_pauses(std::uint32_t seed) {
    RecitationPlan p = base();
    p.seed = seed;
    p.spread = 0.2;
    p.breath_every_seconds = 8.0;
    p.breath_seconds = 0.9;
    return p;
}

// A third of the verses joined to the one before: nothing but the lengths
// says where those begin.
RecitationPlan many_verses_joined(std::uint32_t seed) {
    RecitationPlan p = base();
    p.seed = seed;
    for (int i = 3; i < 54; i += 3) p.joined.push_back(i);
    return p;
}

void expect_right_or_unsure(const RecitationPlan& p) {
    const testing::Recitation r = recite(p);
    const Alignment a = align_units(r.envelope, find_pauses(r.envelope), r.units);
    std::size_t right = 0;
    for (std::size_t i = 0; i < r.units.size(); ++i) {
        if (std::abs(a.units[i].start_seconds - r.starts[i]) < 0.5) ++right;
    }
    const double share = static_cast<double>(right) / static_cast<double>(r.units.size());
    EXPECT_TRUE(share >= 0.9 || a.confidence < kLowConfidence)
        << 100.0 * share << " % of starts right, confidence " << a.confidence;
}

TEST(AlignAmbiguous, EitherFindsTheStartsOrSaysItIsUnsure) {
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        {
            SCOPED_TRACE("breaths as long as verse pauses");
            expect_right_or_unsure(breaths_as_long_as_verse_pauses(seed));
        }
        SCOPED_TRACE("many verses joined");
        expect_right_or_unsure(many_verses_joined(seed));
    }
}

// Two pauses alike, one ending a verse and one three syllables into the
// next, where the reciter ran four syllables of the verse before together
// so that the count favours the wrong one: only the vowels either side of
// each pause tell them apart.
TEST(AlignVowels, TellApartTwoPausesTheCountCannot) {
    for (const bool heard : {false, true}) {
        SCOPED_TRACE(heard ? "vowels heard" : "vowels not heard");
        std::vector<Unit> units = testing::sura_like_units();
        units.resize(10);
        testing::EnvelopeBuilder b(-60.0f, 5);
        b.silence(1.0);
        double truth = 0.0;
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (i > 0) b.silence(1.2);
            std::string_view marks = units[i].vowel_marks;
            if (i == 6) marks.remove_prefix(4);  // four syllables not heard apart
            if (i == 7) {
                truth = b.now();
                b.speech(3 * 0.25, -18.0f, 3, heard ? marks.substr(0, 3) : std::string_view{});
                b.silence(1.2);
                marks.remove_prefix(3);
            }
            const int n = static_cast<int>(marks.size());
            b.speech(n * 0.25, -18.0f, n, heard ? marks : std::string_view{});
        }
        b.silence(2.0);
        const Envelope e = b.take();
        const Alignment a = align_units(e, find_pauses(e), units);
        ASSERT_TRUE(a.units[7].present);
        if (heard) {
            EXPECT_NEAR(a.units[7].start_seconds, truth, 0.1);
        } else {  // the fault this shows: the pause inside the verse is chosen
            EXPECT_GT(std::abs(a.units[7].start_seconds - truth), 1.0);
        }
    }
}

// Verses joined in speech that runs on for half a minute without a pause or
// a gap between words: the valleys between syllables are the only places a
// verse can start, and the vowels say which.
TEST(AlignVowels, PlaceVersesJoinedInUnbrokenSpeech) {
    std::vector<Unit> units = testing::sura_like_units();
    units.resize(12);
    testing::EnvelopeBuilder b(-60.0f, 9);
    b.run_words_together(true);
    b.silence(1.0);
    std::vector<double> starts;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (i > 0 && i % 3 != 0) b.silence(1.2);  // every third verse joined to the one before
        starts.push_back(b.now());
        const int n = static_cast<int>(units[i].vowel_marks.size());
        b.speech(n * 0.25, -18.0f, n, units[i].vowel_marks);
    }
    b.silence(2.0);
    const Envelope e = b.take();
    const Alignment a = align_units(e, find_pauses(e), units);
    for (std::size_t i = 3; i < units.size(); i += 3) {
        EXPECT_NEAR(a.units[i].start_seconds, starts[i], 0.5) << "unit " << i;
    }
}

TEST(AlignEdges, SilenceAndNoUnitsGiveNothing) {
    Envelope silent;
    silent.level_db.assign(3000, -90.0f);
    silent.seconds = 30.0;
    const std::vector<Unit> units = sura_like_units();
    const Alignment a = align_units(silent, find_pauses(silent), units);
    EXPECT_EQ(a.units.size(), units.size());
    EXPECT_LT(a.confidence, kLowConfidence);
    EXPECT_TRUE(align_units(silent, {}, {}).units.empty());
}

}  // namespace
}  // namespace tavrin::analysis
