#include "confidence.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tavrin::analysis {

namespace {

// A margin of this much cost makes a boundary about two-thirds sure.
constexpr double kMarginScale = 2.0;
// Speech per letter outside this range is no recitation.
constexpr double kSlowestPerLetter = 1.0;
constexpr double kFastestPerLetter = 0.1;

double ramp(double value, double zero_at, double one_at) {
    return std::clamp((value - zero_at) / (one_at - zero_at), 0.0, 1.0);
}

}  // namespace

std::vector<double> unit_speech(const Timeline& timeline, const LatticePath& path) {
    const std::vector<Candidate>& c = timeline.candidates;
    std::vector<double> speech(path.start.size(), 0.0);
    double next = timeline.speech_total;
    for (std::size_t i = path.start.size(); i-- > 0;) {
        if (path.start[i] < 0) continue;
        const double here = c[static_cast<std::size_t>(path.start[i])].speech_before;
        speech[i] = next - here;
        next = here;
    }
    return speech;
}

double boundary_confidence(double margin) { return 1.0 - std::exp(-std::max(0.0, margin) / kMarginScale); }

RecordingFit measure_fit(const Timeline& timeline, std::span<const Unit> units, const LatticePath& path,
                         const std::vector<double>& expected) {
    RecordingFit fit;
    const std::vector<double> speech = unit_speech(timeline, path);
    double squares = 0.0, letters = 0.0, spoken = 0.0;
    std::size_t present = 0, boundaries = 0, at_pauses = 0;
    bool first = true;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (path.start[i] < 0) continue;
        const double r = std::log(std::max(speech[i], 1e-3) / expected[i]);
        squares += r * r;
        ++present;
        letters += units[i].letters;
        spoken += speech[i];
        if (!first) {
            ++boundaries;
            if (timeline.candidates[static_cast<std::size_t>(path.start[i])].real_pause) ++at_pauses;
        }
        first = false;
    }
    if (present == 0) return fit;
    fit.duration_rms = std::sqrt(squares / static_cast<double>(present));
    fit.pause_share = boundaries ? static_cast<double>(at_pauses) / static_cast<double>(boundaries) : 0.0;
    fit.pause_supply = boundaries ? static_cast<double>(timeline.usable_pauses) / static_cast<double>(boundaries) : 0.0;
    fit.seconds_per_letter = letters > 0 ? spoken / letters : 0.0;
    return fit;
}

double recording_confidence(const RecordingFit& fit) {
    if (fit.seconds_per_letter < kFastestPerLetter || fit.seconds_per_letter > kSlowestPerLetter) return 0.0;
    // Each part alone can sink the whole: a good fit on too few pauses, or
    // boundaries on pauses with lengths that do not fit, are both guesses.
    const double duration = ramp(fit.duration_rms, 0.45, 0.15);
    const double pauses = ramp(fit.pause_share, 0.4, 0.9);
    const double supply = ramp(fit.pause_supply, 0.5, 0.9);
    return std::cbrt(duration * pauses * supply);
}

}  // namespace tavrin::analysis
