// align_units: two passes of the lattice, the first with the recording's
// mean tempo, the second with each unit's tempo taken from its neighbours
// in the first, since reciters speed up and slow down as they go.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "alignment_model.h"
#include "confidence.h"
#include "lattice.h"

namespace tavrin::analysis {

namespace {

constexpr double kFirstSigma = 0.3;
constexpr double kSecondSigma = 0.25;
constexpr std::size_t kTempoNeighbours = 3;
// How far the first pass lets a unit stray from where the mean tempo puts
// it, in speech time: a share of the way there and a fixed allowance.
constexpr double kFirstBandShare = 0.4;
constexpr double kFirstBandSeconds = 60.0;

LatticeProblem first_problem(const Timeline& timeline, std::span<const Unit> units, double tempo) {
    LatticeProblem p;
    p.timeline = &timeline;
    p.units = units;
    p.model.sigma = kFirstSigma;
    double before_required = 0.0, before_all = 0.0;
    for (const Unit& u : units) {
        p.expected.push_back(u.letters * tempo);
        p.band_lo.push_back(before_required * (1.0 - kFirstBandShare) - kFirstBandSeconds);
        p.band_hi.push_back(before_all * (1.0 + kFirstBandShare) + kFirstBandSeconds);
        before_all += u.letters * tempo;
        if (!u.optional) before_required += u.letters * tempo;
    }
    return p;
}

// Each unit's tempo from the units around it (not itself, so that a unit
// the first pass got wrong does not confirm itself), weighted by letters.
std::vector<double> local_tempi(std::span<const Unit> units, const std::vector<double>& speech,
                                const LatticePath& path, double fallback) {
    std::vector<double> tempi(units.size(), fallback);
    for (std::size_t i = 0; i < units.size(); ++i) {
        double log_sum = 0.0, weight = 0.0;
        const std::size_t lo = i > kTempoNeighbours ? i - kTempoNeighbours : 0;
        const std::size_t hi = std::min(units.size(), i + kTempoNeighbours + 1);
        for (std::size_t k = lo; k < hi; ++k) {
            if (k == i || path.start[k] < 0 || speech[k] <= 0.0 || units[k].letters <= 0) continue;
            log_sum += units[k].letters * std::log(speech[k] / units[k].letters);
            weight += units[k].letters;
        }
        if (weight > 0.0) tempi[i] = std::exp(log_sum / weight);
    }
    return tempi;
}

LatticeProblem second_problem(const LatticeProblem& first, const LatticePath& path, const std::vector<double>& tempi) {
    LatticeProblem p = first;
    p.model.sigma = kSecondSigma;
    const std::vector<Candidate>& c = first.timeline->candidates;
    double last = 0.0;
    for (std::size_t i = 0; i < first.units.size(); ++i) {
        p.expected[i] = first.units[i].letters * tempi[i];
        if (path.start[i] >= 0) last = c[static_cast<std::size_t>(path.start[i])].speech_before;
        const double allowance = 1.5 * p.expected[i] + 20.0;
        p.band_lo[i] = last - allowance;
        p.band_hi[i] = last + allowance;
    }
    return p;
}

Alignment result(const Timeline& timeline, const LatticePath& path, double confidence, double tempo) {
    Alignment a;
    a.speech_start_seconds = timeline.speech_start;
    a.speech_end_seconds = timeline.speech_end;
    a.seconds_per_letter = tempo;
    a.confidence = confidence;
    for (std::size_t i = 0; i < path.start.size(); ++i) {
        UnitTime t;
        t.present = path.start[i] >= 0;
        if (t.present) t.start_seconds = timeline.candidates[static_cast<std::size_t>(path.start[i])].onset_seconds;
        t.confidence = boundary_confidence(path.margin[i]);
        a.units.push_back(t);
    }
    return a;
}

}  // namespace

Alignment align_units(const Envelope& envelope, std::span<const Pause> pauses, std::span<const Unit> units) {
    Alignment empty;
    empty.units.resize(units.size());
    const Timeline timeline = build_timeline(envelope, pauses);
    double letters = 0.0;
    for (const Unit& u : units) letters += u.optional ? 0.0 : u.letters;
    if (units.empty() || letters <= 0.0 || timeline.speech_total <= 0.0) return empty;

    const LatticeProblem first = first_problem(timeline, units, timeline.speech_total / letters);
    const LatticePath first_path = solve_lattice(first);
    if (!first_path.found) return empty;
    const std::vector<double> speech = unit_speech(timeline, first_path);
    const LatticeProblem second = second_problem(first, first_path, local_tempi(units, speech, first_path, timeline.speech_total / letters));
    LatticePath path = solve_lattice(second);
    if (!path.found) path = first_path;
    const RecordingFit fit = measure_fit(timeline, units, path, second.expected);
    return result(timeline, path, recording_confidence(fit), fit.seconds_per_letter);
}

}  // namespace tavrin::analysis
