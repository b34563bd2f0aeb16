#include "nuclei.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tavrin::analysis {

namespace {

// Long enough to merge the flutter of one vowel, short enough to keep two
// syllables apart at the fastest tempo reciters use.
constexpr double kSmoothSeconds = 0.06;
// A nucleus reaches at least this share of the way from floor to speech.
constexpr float kNucleusShare = 0.25f;

}  // namespace

std::vector<double> syllable_nuclei(const Envelope& envelope, const LevelScale& scale) {
    const double hop = envelope.hop_seconds;
    const auto half = static_cast<std::size_t>(std::lround(kSmoothSeconds / 2.0 / hop));
    const std::vector<float> level = smoothed_levels(envelope, half);
    std::vector<double> nuclei;
    float valley = level.empty() ? 0.0f : level.front();
    bool rising = false;  // a peak has risen far enough above the valley
    float peak = 0.0f;
    std::size_t peak_at = 0;
    for (std::size_t i = 0; i < level.size(); ++i) {
        const float v = level[i];
        if (!rising) {
            valley = std::min(valley, v);
            const double t = static_cast<double>(i) * hop;
            const float floor = scale.floor_at(t);
            const float clear = floor + kNucleusShare * (scale.speech_at(t) - floor);
            if (v >= valley + kNucleusProminenceDb && v >= clear) rising = true, peak = v, peak_at = i;
        } else if (v > peak) {
            peak = v, peak_at = i;
        } else if (v <= peak - kNucleusProminenceDb) {
            nuclei.push_back(static_cast<double>(peak_at) * hop);
            rising = false, valley = v;
        }
    }
    if (rising) nuclei.push_back(static_cast<double>(peak_at) * hop);
    return nuclei;
}

double nuclei_before(const std::vector<double>& nuclei, double seconds) {
    return static_cast<double>(std::lower_bound(nuclei.begin(), nuclei.end(), seconds) - nuclei.begin());
}

}  // namespace tavrin::analysis
