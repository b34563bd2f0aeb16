#pragma once
// Which vowels the syllables sound: each nucleus is given how front (the
// second formant of i) and how open (the first formant of a) its vowel is,
// from the formant bands of the hops around its peak. Matched against the
// script's vowel marks on either side of a boundary, this tells where one
// unit ends and the next begins to within a syllable, where loudness and
// counting leave a few syllables open. Only the contrasts within a window
// are used, so a voice's own formant levels and the room's colour cancel.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrin/analysis/recording.h"

namespace tavrin::analysis {

struct VowelColour {
    float front = 0.0f;  // high band over the louder of the low and mid ones, dB
    float open = 0.0f;   // mid band over low band, dB
};

// One colour per nucleus; empty when the envelope has no formant bands.
std::vector<VowelColour> vowel_colours(const Envelope& envelope, const std::vector<double>& nuclei);

// How well the nuclei before `at` sound like the last vowels of `before`
// and those from `at` on like the first vowels of `after`: the correlation
// of front with i-against-u plus that of open with a, over kVowelWindow
// syllables either side (fewer where a unit is shorter), in [-2, 2].
// Nothing when too few syllables or no contrast can be compared.
std::optional<double> vowel_fit(const std::vector<VowelColour>& colours, std::size_t at, std::string_view before,
                                std::string_view after);

inline constexpr std::size_t kVowelWindow = 8;

}  // namespace tavrin::analysis
