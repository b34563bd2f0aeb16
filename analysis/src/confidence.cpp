#include "confidence.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tavrin::analysis {

namespace {

// A margin of this much cost makes a boundary about two-thirds sure.
constexpr double kMarginScale = 2.0;
// Speech per letter outside this range is no recitation: reciters take
// from about 0.2 s (fast murattal) to about 0.6 s (slow mujawwad).
constexpr double kSlowestPerLetter = 0.8;
constexpr double kSlowPerLetter = 0.68;
constexpr double kFastPerLetter = 0.19;
constexpr double kFastestPerLetter = 0.17;
// The script's own order must beat shuffled ones by this much per unit.
constexpr double kNoOrderMargin = 0.05;
constexpr double kClearOrderMargin = 0.15;
// Mean boundary confidence: when the pauses inside verses are as long as
// those between them, a run of verses can slide by one at almost no cost,
// and many boundaries have a rival nearly as good; the alignment is then a
// guess however well its lengths fit.
constexpr double kGuessedBoundaries = 0.35;
constexpr double kSureBoundaries = 0.55;
// Boundaries on no clear pause (verses joined, or breaths taken for verse
// ends): the syllables place each within a second or so, but with half of
// them such the recording cannot be followed row by row.
constexpr double kWeakBoundaryCost = 3.0;
constexpr double kFewWeak = 0.35;
constexpr double kTooManyWeak = 0.5;
// Loudness movement within speech: held notes, syllables.
constexpr double kHeldNotesDb = 1.2;
constexpr double kSyllablesDb = 2.0;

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

double speech_modulation(const Envelope& envelope, std::span<const Pause> pauses) {
    const std::vector<float>& level = envelope.level_db;
    constexpr std::size_t kHalf = 12;
    if (level.size() < 2 * kHalf + 1) return 0.0;
    std::vector<bool> quiet(level.size(), false);
    for (const Pause& p : pauses) {
        const auto a = static_cast<std::size_t>(std::max(0.0, p.start_seconds / envelope.hop_seconds));
        const auto b = std::min(level.size(), static_cast<std::size_t>(p.end_seconds / envelope.hop_seconds));
        for (std::size_t i = a; i < b; ++i) quiet[i] = true;
    }
    double window = 0.0, distance = 0.0;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < 2 * kHalf + 1; ++i) window += level[i];
    for (std::size_t i = kHalf; i + kHalf + 1 < level.size(); ++i) {
        if (!quiet[i]) {
            distance += std::abs(level[i] - window / (2 * kHalf + 1));
            ++counted;
        }
        window += level[i + kHalf + 1] - level[i - kHalf];
    }
    return counted ? distance / static_cast<double>(counted) : 0.0;
}

double boundary_confidence(double margin) { return 1.0 - std::exp(-std::max(0.0, margin) / kMarginScale); }

RecordingFit measure_fit(const Timeline& timeline, std::span<const Unit> units, const LatticePath& path,
                         const std::vector<double>& expected) {
    RecordingFit fit;
    const std::vector<double> speech = unit_speech(timeline, path);
    double squares = 0.0, letters = 0.0, spoken = 0.0, certainty = 0.0;
    std::size_t present = 0, boundaries = 0, at_pauses = 0;
    bool first = true;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (path.start[i] < 0) continue;
        const double r = std::log(std::max(speech[i], 1e-3) / expected[i]);
        squares += r * r;
        ++present;
        letters += units[i].letters;
        certainty += boundary_confidence(path.margin[i]);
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
    fit.boundary_certainty = certainty / static_cast<double>(present);
    return fit;
}

double weak_boundary_share(const Timeline& timeline, const LatticePath& path, const CostModel& model) {
    std::size_t boundaries = 0, weak = 0;
    bool first = true;
    for (const int j : path.start) {
        if (j < 0) continue;
        if (!first) {
            ++boundaries;
            if (model.boundary(timeline.candidates[static_cast<std::size_t>(j)]) >= kWeakBoundaryCost) ++weak;
        }
        first = false;
    }
    return boundaries ? static_cast<double>(weak) / static_cast<double>(boundaries) : 0.0;
}

double recording_confidence(const RecordingFit& fit) {
    // Each part alone can sink the whole: a good fit on too few pauses, or
    // boundaries on pauses with lengths that do not fit, are both guesses.
    const double duration = ramp(fit.duration_rms, 0.45, 0.15);
    const double pauses = ramp(fit.pause_share, 0.5, 0.9);
    const double supply = ramp(fit.pause_supply, 0.5, 0.9);
    const double voice = ramp(fit.modulation_db, kHeldNotesDb, kSyllablesDb);
    const double tempo = std::min(ramp(fit.seconds_per_letter, kFastestPerLetter, kFastPerLetter),
                                  ramp(fit.seconds_per_letter, kSlowestPerLetter, kSlowPerLetter));
    const double order = ramp(fit.order_margin, kNoOrderMargin, kClearOrderMargin);
    const double certain = ramp(fit.boundary_certainty, kGuessedBoundaries, kSureBoundaries);
    const double clear = ramp(fit.weak_share, kTooManyWeak, kFewWeak);
    return std::min({order, certain, clear, std::pow(duration * pauses * supply * voice * tempo, 0.2)});
}

}  // namespace tavrin::analysis
