#pragma once
// Syllable nuclei: the loudness peaks of speech, one for each vowel a
// reciter sounds. How many syllables a stretch holds does not change with
// the tempo, so counting them measures a unit's length far more closely
// than its duration does: seconds per letter vary by a fifth or more from
// verse to verse, the syllables per vowel written hardly at all.
#include <vector>

#include "pauses.h"
#include "tavrin/analysis/recording.h"

namespace tavrin::analysis {

// The times of the nuclei, in order: peaks of the envelope smoothed over
// a syllable's attack that rise at least kNucleusProminenceDb above the
// dip before them and fall as far after them, and stand clear of the
// noise floor (a peak of noise inside a pause is no syllable).
std::vector<double> syllable_nuclei(const Envelope& envelope, const LevelScale& scale);

inline constexpr float kNucleusProminenceDb = 6.0f;

// How many of `nuclei` (sorted) lie before `seconds`.
double nuclei_before(const std::vector<double>& nuclei, double seconds);

}  // namespace tavrin::analysis
