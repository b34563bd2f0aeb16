#pragma once
// Envelopes of made-up recitations for the analysis tests: speech as
// words of syllables (loud stretches with short dips between them), pauses at a noise
// floor, optional reverberation tails, and the true start of every unit.
#include <cstdint>
#include <string_view>
#include <vector>

#include "tavrin/analysis/recording.h"

namespace tavrin::analysis::testing {

// A small, fixed pseudo-random sequence, the same on every machine.
class Dice final {
public:
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    double uniform(double lo, double hi);

private:
    std::uint32_t state_;
};

inline constexpr double kSyllableSeconds = 0.25;

// Builds an envelope stretch by stretch.
class EnvelopeBuilder final {
public:
    EnvelopeBuilder(float floor_db, std::uint32_t seed) : floor_db_(floor_db), dice_(seed), last_speech_db_(floor_db) {}
    // Words of syllables, with dips between them; `syllables` 0: one each kSyllableSeconds.
    // With `vowels` (one mark per syllable, as Unit::vowel_marks), the
    // envelope gets formant bands that sound them.
    void speech(double seconds, float level_db = -18.0f, int syllables = 0, std::string_view vowels = {});
    void note(double seconds, float level_db);  // a held note: steady loudness
    void silence(double seconds);               // at the floor (with a tail, if set)
    void reverb_decay_db_per_second(double rate) { decay_ = rate; }
    // Words run together with no gap between them, as a reciter joins them.
    void run_words_together(bool together) { together_ = together; }
    double now() const { return static_cast<double>(levels_.size()) * 0.01; }
    Envelope take();

private:
    void hop(float db, char vowel = 0);
    float floor_db_;
    Dice dice_;
    double decay_ = 0.0;
    bool together_ = false;
    float last_speech_db_;  // where a tail starts from: nothing before the first speech
    std::vector<float> levels_;
    std::vector<VowelBands> bands_;
    bool voiced_ = false;  // some speech had vowels: the envelope gets its bands
};

struct Recitation {
    std::vector<Unit> units;
    std::vector<double> starts;  // true start of each unit; negative where left out
    Envelope envelope;
};

struct RecitationPlan {
    std::vector<Unit> units;
    std::vector<bool> present;  // empty: all present
    double seconds_per_letter = 0.3;
    double spread = 0.12;  // verse-to-verse tempo variation (share)
    double lead_seconds = 1.0;
    double gap_seconds = 1.2;    // pause between units (varied +-40 %)
    std::vector<int> joined;     // units that follow the one before without a pause
    std::vector<int> short_gap;  // units after a pause of only short_gap_seconds
    double short_gap_seconds = 0.35;
    double breath_every_seconds = 0.0;  // pauses inside units, one per this much speech
    double breath_seconds = 0.6;
    std::vector<int> long_pause_inside;  // units with a 20 s pause in their middle
    float floor_db = -60.0f;
    double reverb_db_per_second = 0.0;
    std::uint32_t seed = 1;
    bool vowels_heard = false;  // formant bands sounding each unit's vowel marks
};

Recitation recite(const RecitationPlan& plan);

// Letter counts of 54 made-up units between 20 and 300, with formulas, and
// their vowels (counted and marked, about half of them a).
std::vector<Unit> sura_like_units();

}  // namespace tavrin::analysis::testing
