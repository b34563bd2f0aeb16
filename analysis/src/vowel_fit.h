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
#include <span>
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

// vowel_fit of a unit but the first starting at a nucleus, the unit before
// it in the script ending there: worked out when first asked for, and then
// kept for all the passes of an alignment.
class VowelFits final {
public:
    VowelFits(const std::vector<VowelColour>& colours, std::span<const Unit> units);
    std::optional<double> at(std::size_t unit, std::size_t nucleus);
    bool empty() const { return fits_.empty(); }

private:
    const std::vector<VowelColour>& colours_;
    std::span<const Unit> units_;
    std::vector<float> fits_;  // unit by nucleus; kUnknown until asked, NaN where there is none
};

}  // namespace tavrin::analysis
