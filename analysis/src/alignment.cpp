// align_units: passes of the lattice, the first with the recording's mean
// tempo, the later ones with each unit's tempo taken from its neighbours in
// the pass before (reciters speed up and slow down as they go) and with the
// lengths of its own verse pauses learned from it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "alignment_model.h"
#include "confidence.h"
#include "lattice.h"
#include "vowel_fit.h"

namespace tavrin::analysis {

namespace {

// Later passes know each unit's tempo from its neighbours, so expect a
// closer fit, and weigh pause lengths by what the earlier pass learned.
constexpr double kRefinedSigma = 0.27;
// With syllables counted, the length in seconds adds little: the tempo
// varies far more from verse to verse than the syllables per vowel.
constexpr double kSigmaBesideSyllables = 0.8;
constexpr double kLearnedPauseWeight = 1.5;
// Leaving an optional unit out must cost less than a boundary at a pause
// that looks like a breath (the learned cost tops out just under the dip
// penalty): otherwise any breath near the end passes for the closing
// formula's start when the reciter does not say it.
constexpr double kRefinedSkipCost = 3.3;
constexpr int kRefinements = 2;
// A dip this close to where a joined unit's length puts its start is taken
// to be the gap between the two words where the units meet.
constexpr double kDipNearJoin = 0.4;
// The vowels move a joined unit's start from where the count puts it by
// at most this many syllables, at a cost growing with the square of the
// shift over this spread (the count's own error is one or two syllables).
constexpr long kVowelShifts = 6;
constexpr double kVowelShiftSpread = 1.5;
constexpr double kVowelFitWeight = 4.0;
// What a boundary gains per unit of vowel fit: enough to choose the
// right one of two pauses (or a dip) that length and count leave close,
// too little to outweigh a clear pause.
constexpr double kVowelBoundaryWeight = 1.5;
// Mean fits at pauses: about 1 to 1.4 where the recording is the sura,
// about 0 where it is not. The weight grows from nothing to whole between.
constexpr double kVowelTrustFrom = 0.2;
constexpr double kVowelTrustFull = 0.6;
constexpr int kLeastTrustedBoundaries = 5;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kShuffles = 3;
constexpr double kMinLogSpread = 0.2;
constexpr std::size_t kTempoNeighbours = 3;
// How far the first pass lets a unit stray from where the mean tempo puts
// it, in speech time: a share of the way there and a fixed allowance.
constexpr double kFirstBandShare = 0.4;
constexpr double kFirstBandSeconds = 60.0;

// The length of pause that as many pauses reach as there are boundaries to
// place: in a recording that pauses between verses and seldom inside them
// it is a typical verse pause; in one that pauses everywhere, the longer ones.
double reference_pause(const Timeline& timeline, std::size_t boundaries) {
    std::vector<double> lengths;
    for (const Candidate& c : timeline.candidates) {
        if (c.real_pause && c.pause_seconds > 0.0) lengths.push_back(c.pause_seconds);
    }
    if (lengths.empty() || boundaries == 0) return 1.0;
    const std::size_t k = std::min(lengths.size(), boundaries) - 1;
    std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(k), lengths.end(),
                     std::greater<>());
    return lengths[k];
}

// Syllable nuclei counted per vowel written, over the units given (the
// required ones, or those a pass found present).
double nuclei_rate(const Timeline& timeline, std::span<const Unit> units, const LatticePath* path) {
    double weight = 0.0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const bool counted = path ? path->start[i] >= 0 : !units[i].optional;
        if (counted) weight += units[i].syllable_weight();
    }
    return weight > 0.0 ? timeline.nuclei_total / weight : 0.0;
}

void expect_nuclei(LatticeProblem& p, double rate) {
    p.expected_nuclei.clear();
    if (rate <= 0.0) return;
    for (const Unit& u : p.units) p.expected_nuclei.push_back(rate * u.syllable_weight());
}

LatticeProblem first_problem(const Timeline& timeline, std::span<const Unit> units, double tempo) {
    LatticeProblem p;
    p.timeline = &timeline;
    p.units = units;
    p.model.reference_pause = reference_pause(timeline, units.size() - 1);
    double before_required = 0.0, before_all = 0.0;
    for (const Unit& u : units) {
        p.expected.push_back(u.letters * tempo);
        p.band_lo.push_back(before_required * (1.0 - kFirstBandShare) - kFirstBandSeconds);
        p.band_hi.push_back(before_all * (1.0 + kFirstBandShare) + kFirstBandSeconds);
        before_all += u.letters * tempo;
        if (!u.optional) before_required += u.letters * tempo;
    }
    expect_nuclei(p, nuclei_rate(timeline, units, nullptr));
    if (!p.expected_nuclei.empty()) p.model.sigma = kSigmaBesideSyllables;
    return p;
}

// Each unit's tempo from the units around it (not itself, so that a unit
// the first pass got wrong does not confirm itself), weighted by letters.
std::vector<double> local_tempi(std::span<const Unit> units, const std::vector<double>& speech, const LatticePath& path,
                                double fallback) {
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

struct LogLaw {
    double mean = 0.0, spread = 1.0;
};

LogLaw log_law(const std::vector<double>& values) {
    LogLaw law;
    if (values.size() < 3) return law;
    double sum = 0.0, squares = 0.0;
    for (const double v : values) sum += std::log(v);
    law.mean = sum / static_cast<double>(values.size());
    for (const double v : values) squares += (std::log(v) - law.mean) * (std::log(v) - law.mean);
    law.spread = std::max(kMinLogSpread, std::sqrt(squares / static_cast<double>(values.size() - 1)));
    return law;
}

// The pause lengths the first pass found at boundaries and elsewhere.
void learn_pauses(const Timeline& timeline, const LatticePath& path, CostModel& model) {
    std::vector<bool> chosen(timeline.candidates.size(), false);
    for (const int j : path.start) {
        if (j > 0) chosen[static_cast<std::size_t>(j)] = true;
    }
    std::vector<double> at_boundaries, elsewhere;
    for (std::size_t j = 1; j < timeline.candidates.size(); ++j) {
        const Candidate& c = timeline.candidates[j];
        if (c.real_pause) (chosen[j] ? at_boundaries : elsewhere).push_back(c.pause_seconds);
    }
    if (at_boundaries.size() < 3 || elsewhere.size() < 3) return;
    const LogLaw b = log_law(at_boundaries), o = log_law(elsewhere);
    model.learned_pauses = true;
    model.boundary_log_mean = b.mean, model.boundary_log_spread = b.spread;
    model.inner_log_mean = o.mean, model.inner_log_spread = o.spread;
}

// How far the vowels can be trusted in this recording: how well they match
// the script at the boundaries the pass before put at pauses proper. A voice
// or a room that blurs its vowels gets them weighed less, or not at all.
double vowel_trust(const Timeline& timeline, VowelFits& fits, std::span<const Unit> units, const LatticePath& path) {
    double sum = 0.0;
    int counted = 0;
    bool after_first = false;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (path.start[i] < 0) continue;
        const Candidate& c = timeline.candidates[static_cast<std::size_t>(path.start[i])];
        if (after_first && c.real_pause) {
            const std::optional<double> fit = fits.at(i, static_cast<std::size_t>(c.nuclei_before));
            if (fit) sum += *fit, ++counted;
        }
        after_first = true;
    }
    if (counted < kLeastTrustedBoundaries) return 0.0;
    const double mean = sum / counted;
    return std::clamp((mean - kVowelTrustFrom) / (kVowelTrustFull - kVowelTrustFrom), 0.0, 1.0);
}

LatticeProblem refine(const LatticeProblem& first, const LatticePath& path, const std::vector<double>& tempi) {
    LatticeProblem p = first;
    if (first.vowel_fits) {
        p.model.vowel_weight =
            kVowelBoundaryWeight * vowel_trust(*first.timeline, *first.vowel_fits, first.units, path);
    }
    p.model.sigma = kRefinedSigma;
    p.model.skip_cost = kRefinedSkipCost;
    learn_pauses(*first.timeline, path, p.model);
    expect_nuclei(p, nuclei_rate(*first.timeline, first.units, &path));
    if (!p.expected_nuclei.empty()) p.model.sigma = kSigmaBesideSyllables;
    if (p.model.learned_pauses) p.model.pause_weight = kLearnedPauseWeight;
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

// The time at which `speech` seconds of speech have passed since the first
// onset: speech runs on from each candidate until the pause proper before
// the next one.
double time_of_speech(const Timeline& timeline, double speech) {
    const std::vector<Candidate>& c = timeline.candidates;
    const auto after =
        std::upper_bound(c.begin(), c.end(), speech, [](double v, const Candidate& k) { return v < k.speech_before; });
    if (after == c.begin()) return c.front().onset_seconds;
    const Candidate& from = *(after - 1);
    double t = from.onset_seconds + (speech - from.speech_before);
    if (after != c.end()) {
        const double quiet_from = after->onset_seconds - (after->real_pause ? after->pause_seconds : 0.0);
        t = std::min(t, quiet_from);
    }
    return t;
}

// The nucleus the share of the syllables between two candidates falls on.
std::optional<std::size_t> nucleus_of_share(const Timeline& timeline, double from, double to, double share) {
    const auto k = static_cast<std::size_t>(std::lround(from + (to - from) * share));
    if (k == 0 || k >= timeline.nuclei.size()) return std::nullopt;
    return k;
}

// Counting places a joined unit's first syllable to within a few; the
// vowels on either side of the boundary place it to one. Among the
// nuclei near the counted one, the one where the sound best matches the
// end of the unit before and the start of this one, less a cost for
// straying from the count, strictly inside (lo, hi).
std::size_t nucleus_by_vowels(const Timeline& timeline, std::string_view before, std::string_view after,
                              std::size_t counted, std::size_t lo, std::size_t hi) {
    std::size_t best = counted;
    double best_score = -kInfinity;
    for (long shift = -kVowelShifts; shift <= kVowelShifts; ++shift) {
        const long k = static_cast<long>(counted) + shift;
        if (k <= static_cast<long>(lo) || k >= static_cast<long>(hi)) continue;
        const std::optional<double> fit = vowel_fit(timeline.colours, static_cast<std::size_t>(k), before, after);
        const double stray = static_cast<double>(shift * shift) / (2.0 * kVowelShiftSpread * kVowelShiftSpread);
        const double score = (fit ? kVowelFitWeight * *fit : 0.0) - stray;
        if (score > best_score) best_score = score, best = static_cast<std::size_t>(k);
    }
    return best;
}

// Where a unit whose first syllable is nucleus k starts: at the end of a
// pause proper between that nucleus and the one before, if there is one
// (the vowels can put a start on the syllable after a pause the lengths
// had passed over), else halfway between the two.
double start_before_nucleus(const Timeline& timeline, std::size_t k) {
    const double from = timeline.nuclei[k - 1], to = timeline.nuclei[k];
    const std::vector<Candidate>& c = timeline.candidates;
    auto at =
        std::upper_bound(c.begin(), c.end(), from, [](double t, const Candidate& x) { return t < x.onset_seconds; });
    for (; at != c.end() && at->onset_seconds <= to; ++at) {
        if (at->real_pause) return at->onset_seconds;
    }
    return (from + to) / 2.0;
}

// A unit joined to the one before without a pause has nothing in the sound
// to mark its start; the dip chosen for it is only a quiet spot near it.
// Its start is put where the expected syllables (or, without them, the
// lengths) of the units between the pauses proper around it divide the
// speech between those pauses, moved to the syllable where the vowels
// sound as the script writes them (start_before_nucleus).
double joined_start(const Timeline& timeline, const LatticePath& path, const LatticeProblem& problem, std::size_t i) {
    const std::vector<Candidate>& c = timeline.candidates;
    const auto at = [&](std::size_t k) -> const Candidate& { return c[static_cast<std::size_t>(path.start[k])]; };
    const auto joined = [&](std::size_t k) { return path.start[k] >= 0 && !at(k).real_pause; };
    std::size_t first = i;  // the run's first unit, the one after a pause proper
    while (first > 0 && (path.start[first] < 0 || joined(first))) --first;
    if (path.start[first] < 0) return at(i).onset_seconds;
    std::size_t end = i + 1;  // the next unit after a pause proper
    while (end < path.start.size() && (path.start[end] < 0 || joined(end))) ++end;
    const double from = at(first).speech_before;
    const double to = end < path.start.size() ? at(end).speech_before : timeline.speech_total;
    const bool by_syllables = !problem.expected_nuclei.empty();
    const std::vector<double>& weights = by_syllables ? problem.expected_nuclei : problem.expected;
    double before = 0.0, all = 0.0;
    std::size_t previous = first;  // the unit present before i
    for (std::size_t k = first; k < end; ++k) {
        if (path.start[k] < 0) continue;
        if (k < i) before += weights[k], previous = k;
        all += weights[k];
    }
    if (all <= 0.0) return at(i).onset_seconds;
    std::optional<double> by_nuclei;
    if (by_syllables) {
        const double n_from = at(first).nuclei_before;
        const double n_to = end < path.start.size() ? at(end).nuclei_before : timeline.nuclei_total;
        if (const std::optional<std::size_t> counted = nucleus_of_share(timeline, n_from, n_to, before / all)) {
            const std::size_t k =
                nucleus_by_vowels(timeline, problem.units[previous].vowel_marks, problem.units[i].vowel_marks, *counted,
                                  static_cast<std::size_t>(n_from), static_cast<std::size_t>(n_to));
            by_nuclei = start_before_nucleus(timeline, k);
        }
    }
    const double t = by_nuclei ? *by_nuclei : time_of_speech(timeline, from + (to - from) * before / all);
    return std::abs(t - at(i).onset_seconds) <= kDipNearJoin ? at(i).onset_seconds : t;
}

Alignment result(const Timeline& timeline, const LatticePath& path, const LatticeProblem& problem, double confidence,
                 double tempo) {
    Alignment a;
    a.speech_start_seconds = timeline.speech_start;
    a.speech_end_seconds = timeline.speech_end;
    a.seconds_per_letter = tempo;
    a.confidence = confidence;
    for (std::size_t i = 0; i < path.start.size(); ++i) {
        UnitTime t;
        t.present = path.start[i] >= 0;
        if (t.present) {
            const Candidate& at = timeline.candidates[static_cast<std::size_t>(path.start[i])];
            t.start_seconds = at.marks_start() ? at.onset_seconds : joined_start(timeline, path, problem, i);
        }
        t.confidence = boundary_confidence(path.margin[i]);
        a.units.push_back(t);
    }
    return a;
}

// How much better the units fit in their own order than in a shuffled one,
// per unit: a recording of this sura fits its own order far better; a
// recording of something else, or of the verses in another order, fits
// a shuffled script about as well.
double order_margin(const Timeline& timeline, std::span<const Unit> units, double tempo, double own_cost) {
    std::vector<std::size_t> required;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (!units[i].optional) required.push_back(i);
    }
    if (required.size() < 4) return 0.0;
    double sum = 0.0;
    int counted = 0;
    std::uint32_t state = 12345u;
    for (int round = 0; round < kShuffles; ++round) {
        std::vector<Unit> shuffled(units.begin(), units.end());
        for (std::size_t k = required.size() - 1; k > 0; --k) {
            state = state * 1664525u + 1013904223u;
            std::swap(shuffled[required[k]], shuffled[required[(state >> 8) % (k + 1)]]);
        }
        LatticeProblem problem = first_problem(timeline, shuffled, tempo);
        problem.margins = false;
        const LatticePath other = solve_lattice(problem);
        if (!other.found) return 100.0;
        sum += other.cost;
        ++counted;
    }
    return (sum / counted - own_cost) / static_cast<double>(units.size());
}

}  // namespace

Alignment align_units(const Envelope& envelope, std::span<const Pause> pauses, std::span<const Unit> units) {
    Alignment empty;
    empty.units.resize(units.size());
    const Timeline timeline = build_timeline(envelope, pauses);
    double letters = 0.0;
    for (const Unit& u : units) letters += u.optional ? 0.0 : u.letters;
    if (units.empty() || letters <= 0.0 || timeline.speech_total <= 0.0) return empty;

    VowelFits fits(timeline.colours, units);
    LatticeProblem first = first_problem(timeline, units, timeline.speech_total / letters);
    first.vowel_fits = &fits;
    // Only the last pass's margins are used: the others find the path alone.
    first.margins = false;
    LatticePath path = solve_lattice(first);
    if (!path.found) return empty;
    const double margin = order_margin(timeline, units, timeline.speech_total / letters, path.cost);
    LatticeProblem refined = first;
    for (int pass = 0; pass < kRefinements; ++pass) {
        const std::vector<double> speech = unit_speech(timeline, path);
        LatticeProblem next = refine(first, path, local_tempi(units, speech, path, timeline.speech_total / letters));
        next.margins = pass + 1 == kRefinements;
        LatticePath better = solve_lattice(next);
        if (!better.found) break;
        path = std::move(better);
        refined = std::move(next);
    }
    if (!refined.margins) {
        refined.margins = true;
        path = solve_lattice(refined);
    }
    RecordingFit fit = measure_fit(timeline, units, path, refined.expected);
    fit.modulation_db = speech_modulation(envelope, pauses);
    fit.order_margin = margin;
    fit.weak_share = weak_boundary_share(timeline, path, refined.model);
    return result(timeline, path, refined, recording_confidence(fit), fit.seconds_per_letter);
}

}  // namespace tavrin::analysis
