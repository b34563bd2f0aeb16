#include "alignment_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "nuclei.h"
#include "vowel_fit.h"
#include "pauses.h"

namespace tavrin::analysis {

namespace {

// Dips shallower than this below the speech around them are ordinary
// movement of the voice, not a gap between words.
constexpr float kMinDipDepthDb = 10.0f;
constexpr QuietBounds kSoftBounds{0.45f, 0.55f};
constexpr float kMinSoftDepthDb = 20.0f;
// No single pause's length is allowed to outweigh this much evidence; less
// for a boundary than against one, since very long pauses (a reciter's
// rest of half a minute) come inside verses as often as between them.
constexpr double kMaxPauseEvidence = 4.0;
constexpr double kMaxPauseFavour = 2.0;
constexpr double kPauseOverDip = 0.5;
// At most this much more favour for a pause up to e times the typical verse
// pause (small enough that no pause costs less than nothing).
constexpr double kLongerFavour = 1.0;
// Above the floor by up to kOnFloor of the way to the speech level: a
// pause proper (noise moves the level that much); from kOffFloor up, a
// soft sound.
constexpr float kOnFloor = 0.08f;
constexpr float kOffFloor = 0.2f;
// Nuclei a count may be off by whatever the unit's length, and the spread
// of a count of n nuclei, kCountSpread * sqrt(n) (0.37 on the generated
// recordings: 0.048 of 45 nuclei, 0.027 of 95).
constexpr double kSyllableSlack = 1.5;
constexpr double kCountSpread = 0.45;

// The dips kept: the longest within each stretch of kDipSpacing seconds, so
// that a recording with a gap between every two words does not flood the
// search with candidates no better than their neighbours.
constexpr double kDipSpacing = 1.5;

// The longest dips, one within each stretch of kDipSpacing seconds; the
// filled pauses are the longest.
void add_spaced(std::vector<Pause> dips, std::vector<Candidate>& out) {
    std::stable_sort(dips.begin(), dips.end(), [](const Pause& a, const Pause& b) {
        return a.end_seconds - a.start_seconds > b.end_seconds - b.start_seconds;
    });
    std::vector<double> kept;  // sorted onsets of the dips taken so far
    for (const Pause& dip : dips) {
        const auto at = std::lower_bound(kept.begin(), kept.end(), dip.end_seconds - kDipSpacing);
        if (at != kept.end() && *at <= dip.end_seconds + kDipSpacing) continue;
        kept.insert(at, dip.end_seconds);
        const double length = dip.end_seconds - dip.start_seconds;
        out.push_back({dip.end_seconds, 0.0, length, dip.depth_db, false, 0.0f, length >= kMinPauseSeconds});
    }
}

void add_dips(const Envelope& envelope, const LevelScale& scale, const Timeline& timeline,
              std::span<const Pause> pauses, std::vector<Candidate>& out) {
    const auto usable = [&](const Pause& dip) {
        return dip.depth_db >= kMinDipDepthDb && dip.end_seconds > timeline.speech_start &&
               dip.end_seconds < timeline.speech_end;
    };
    std::vector<Pause> dips;
    for (const Pause& dip : quiet_stretches(envelope, scale, kMinDipSeconds)) {
        if (dip.end_seconds - dip.start_seconds < kMinPauseSeconds && usable(dip)) dips.push_back(dip);
    }
    // Reverberation fills a short pause: the level falls towards the floor
    // but the next word begins before it gets there. Such a stretch is
    // quiet only by a higher measure, and is kept where it overlaps no
    // pause proper.
    for (const Pause& dip : quiet_stretches(envelope, scale, kMinPauseSeconds, kSoftBounds)) {
        if (!usable(dip) || dip.depth_db < kMinSoftDepthDb) continue;
        const auto after = std::lower_bound(pauses.begin(), pauses.end(), dip.start_seconds,
                                            [](const Pause& p, double t) { return p.end_seconds <= t; });
        if (after == pauses.end() || after->start_seconds >= dip.end_seconds) dips.push_back(dip);
    }
    add_spaced(std::move(dips), out);
}

bool by_onset(const Candidate& a, const Candidate& b) { return a.onset_seconds < b.onset_seconds; }

// Where speech runs on for longer than twice kDipSpacing with no candidate,
// a verse joined there without a pause or a dip could not be placed at
// all: the valleys between syllables stand in, one within each stretch of
// kDipSpacing (the vowels then place the start to a syllable).
void add_valleys(const std::vector<double>& nuclei, std::vector<Candidate>& sorted) {
    std::vector<Candidate> valleys;
    for (std::size_t c = 0; c + 1 < sorted.size(); ++c) {
        const double from = sorted[c].onset_seconds, to = sorted[c + 1].onset_seconds;
        if (to - from <= 2.0 * kDipSpacing) continue;
        double last = from;
        auto k = std::upper_bound(nuclei.begin(), nuclei.end(), from);
        for (; k != nuclei.end() && k + 1 != nuclei.end() && *(k + 1) < to - kDipSpacing; ++k) {
            const double valley = (*k + *(k + 1)) / 2.0;
            if (valley - last < kDipSpacing) continue;
            valleys.push_back({valley, 0.0, 0.0, 0.0f, false});
            last = valley;
        }
    }
    // The valleys come in time order: merged, not sorted again.
    const auto middle = static_cast<std::ptrdiff_t>(sorted.size());
    sorted.insert(sorted.end(), valleys.begin(), valleys.end());
    std::inplace_merge(sorted.begin(), sorted.begin() + middle, sorted.end(), by_onset);
}

}  // namespace

Timeline build_timeline(const Envelope& envelope, std::span<const Pause> pauses) {
    Timeline timeline;
    timeline.speech_end = envelope.seconds;
    if (!pauses.empty() && pauses.front().start_seconds <= envelope.hop_seconds) {
        timeline.speech_start = pauses.front().end_seconds;
    }
    if (!pauses.empty() && pauses.back().end_seconds >= envelope.seconds - envelope.hop_seconds) {
        timeline.speech_end = std::max(timeline.speech_start, pauses.back().start_seconds);
    }
    std::vector<Candidate> all{{timeline.speech_start, 0.0, 0.0, 0.0f, true}};
    for (const Pause& p : pauses) {
        if (p.end_seconds <= timeline.speech_start || p.end_seconds >= timeline.speech_end) continue;
        all.push_back({p.end_seconds, 0.0, p.end_seconds - p.start_seconds, p.depth_db, true, p.above_floor});
        ++timeline.usable_pauses;
    }
    const LevelScale scale = level_scale(envelope);
    add_dips(envelope, scale, timeline, pauses, all);
    std::sort(all.begin(), all.end(), by_onset);
    std::vector<double> nuclei = syllable_nuclei(envelope, scale);
    add_valleys(nuclei, all);
    // Speech time before each onset: elapsed time less the pauses proper.
    double quiet = 0.0;
    std::size_t next_pause = 0;
    for (Candidate& c : all) {
        while (next_pause < pauses.size() && pauses[next_pause].end_seconds <= c.onset_seconds) {
            const Pause& p = pauses[next_pause++];
            if (p.end_seconds > timeline.speech_start) {
                quiet += p.end_seconds - std::max(p.start_seconds, timeline.speech_start);
            }
        }
        c.speech_before = std::max(0.0, c.onset_seconds - timeline.speech_start - quiet);
    }
    double all_quiet = 0.0;
    for (const Pause& p : pauses) {
        const double lo = std::max(p.start_seconds, timeline.speech_start);
        const double hi = std::min(p.end_seconds, timeline.speech_end);
        if (hi > lo) all_quiet += hi - lo;
    }
    timeline.speech_total = std::max(0.0, timeline.speech_end - timeline.speech_start - all_quiet);
    const double before_start = nuclei_before(nuclei, timeline.speech_start);
    nuclei.erase(nuclei.begin(), nuclei.begin() + static_cast<std::ptrdiff_t>(before_start));
    for (Candidate& c : all) c.nuclei_before = nuclei_before(nuclei, c.onset_seconds);
    timeline.nuclei_total = nuclei_before(nuclei, timeline.speech_end);
    timeline.colours = vowel_colours(envelope, nuclei);
    timeline.nuclei = std::move(nuclei);
    timeline.candidates = std::move(all);
    return timeline;
}

double CostModel::duration(double speech_seconds, double expected_seconds) const {
    if (speech_seconds <= 0.0 || expected_seconds <= 0.0) return std::numeric_limits<double>::infinity();
    const double r = std::log(speech_seconds / expected_seconds);
    return r * r / (2.0 * sigma * sigma);
}

double CostModel::syllables(double counted, double expected) const {
    if (expected <= 0.0) return 0.0;
    // Counting errors add up like independent ones (their spread grows as
    // the root of the count), with a syllable or two however short the
    // unit: an unwritten long vowel, a final vowel dropped at a pause, a
    // split peak.
    const double r = std::log((counted + 1.0) / (expected + 1.0));
    const double n = expected + 1.0;
    const double variance =
        syllable_sigma * syllable_sigma + (kCountSpread * kCountSpread * n + kSyllableSlack * kSyllableSlack) / (n * n);
    return r * r / (2.0 * variance);
}

double CostModel::boundary(const Candidate& candidate) const {
    if (!candidate.real_pause) return joined_penalty;
    // A quiet stretch that stays above the noise floor is more likely a
    // soft sound inside a word than a stop; at worst it is no better than a dip.
    const float raised_share = std::clamp((candidate.above_floor - kOnFloor) / (kOffFloor - kOnFloor), 0.0f, 1.0f);
    const double raised = above_floor_weight * raised_share;
    return std::min(joined_penalty, raised + pause_cost(candidate));
}

double CostModel::pause_log_ratio(double log_seconds) const {
    const auto nll = [](double x, double mean, double spread) {
        const double z = (x - mean) / spread;
        return 0.5 * z * z + std::log(spread);
    };
    // Where the boundary law is the narrower one, its tail falls faster
    // than the other's, and a pause far longer than any verse pause so far
    // would look like a pause inside a verse. Length is no evidence against
    // a boundary: past the length likeliest to be one, the evidence stays
    // as it is there (a reciter's rest of half a minute ends a verse as
    // often as it breaks one).
    const double a = 1.0 / (boundary_log_spread * boundary_log_spread);
    const double b = 1.0 / (inner_log_spread * inner_log_spread);
    double x = log_seconds;
    if (a > b) {
        const double likeliest = (a * boundary_log_mean - b * inner_log_mean) / (a - b);
        x = std::min(x, std::max(likeliest, boundary_log_mean));
    }
    return nll(x, boundary_log_mean, boundary_log_spread) - nll(x, inner_log_mean, inner_log_spread);
}

double CostModel::pause_cost(const Candidate& candidate) const {
    if (learned_pauses) {
        const double x = std::log(std::max(candidate.pause_seconds, 0.05));
        const double ratio = pause_log_ratio(x);
        // However short, a pause proper is a likelier boundary than a dip.
        // Past the typical verse pause the laws favour every length alike;
        // the longer of two such pauses is still the likelier verse end.
        const double longer = kLongerFavour * std::clamp(x - boundary_log_mean, 0.0, 1.0);
        const double favour = pause_weight * std::clamp(ratio, -kMaxPauseFavour, kMaxPauseEvidence);
        // Below the dip's cost however short, but still in the order of
        // the evidence: a 0.5 s pause is a worse boundary than a 1 s one
        // even where both look like pauses inside a verse.
        const double cap = joined_penalty - kPauseOverDip;
        return cap * std::tanh(std::max(0.0, favour + kMaxPauseEvidence - longer) / cap);
    }
    // Long pauses are where verses end; short ones are breaths inside them.
    // What counts as long is the recording's own measure (reference_pause).
    const double shortness = reference_pause / std::max(candidate.pause_seconds, 0.05);
    return pause_weight * std::log1p(shortness * shortness);
}

double CostModel::edge(double stray_speech_seconds) const {
    return stray_speech_seconds <= 0.0 ? 0.0 : edge_cost + edge_per_second * stray_speech_seconds;
}

}  // namespace tavrin::analysis
