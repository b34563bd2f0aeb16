#include "lattice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace tavrin::analysis {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// A different boundary is one at least this far from the chosen one.
constexpr double kDifferentSeconds = 0.5;
// No unit is looked for at more than this many times, or this share of,
// its expected length in speech time.
constexpr double kMaxLengthRatio = 5.0;
// How many syllables either side of a dip its vowels are looked at.
constexpr long kDipReach = 2;

class Lattice final {
public:
    explicit Lattice(const LatticeProblem& p)
        : p_(p), c_(p.timeline->candidates), n_(p.units.size()), m_(c_.size()), fwd_(n_ * m_, kInf),
          bwd_(n_ * m_, kInf), from_(n_ * m_, -1), from_unit_(n_ * m_, -1) {
        required_prefix_.assign(n_ + 1, 0);
        for (std::size_t i = 0; i < n_; ++i)
            required_prefix_[i + 1] = required_prefix_[i] + (p.units[i].optional ? 0 : 1);
        measure_vowels();
    }

    LatticePath run() {
        forward();
        if (p_.margins) backward();
        return trace();
    }

private:
    double s(std::size_t j) const { return c_[j].speech_before; }
    double skip(std::size_t a, std::size_t b) const {  // units [a, b) left out
        if (a >= b) return 0.0;
        if (required_prefix_[b] != required_prefix_[a]) return kInf;
        return static_cast<double>(b - a) * p_.model.skip_cost;
    }
    bool in_band(std::size_t i, std::size_t j) const { return s(j) >= p_.band_lo[i] && s(j) <= p_.band_hi[i]; }
    double& fwd(std::size_t i, std::size_t j) { return fwd_[i * m_ + j]; }
    double& bwd(std::size_t i, std::size_t j) { return bwd_[i * m_ + j]; }
    double n(std::size_t j) const { return c_[j].nuclei_before; }
    // Unit i from candidate k to candidate j: its length in speech time and in syllables.
    double dur(std::size_t i, std::size_t k, std::size_t j) const { return span_cost(i, s(j) - s(k), n(j) - n(k)); }
    double span_cost(std::size_t i, double speech, double nuclei) const {
        const double syllables = p_.expected_nuclei.empty() ? 0.0 : p_.model.syllables(nuclei, p_.expected_nuclei[i]);
        return p_.model.duration(speech, p_.expected[i]) + syllables;
    }
    // What the vowels around candidate j say of unit i starting there, the
    // unit before it in the script ending there (an optional one left out
    // in between changes little: the formulas end alike).
    void measure_vowels() {
        if (p_.model.vowel_weight <= 0.0 || !p_.vowel_fits || p_.vowel_fits->empty()) return;
        vowel_.assign(n_ * m_, 0.0);
        for (std::size_t i = 1; i < n_; ++i) {
            for (std::size_t j = 0; j < m_; ++j) {
                if (!in_band(i, j)) continue;
                const std::optional<double> fit = best_fit(i, j);
                if (fit) vowel_[i * m_ + j] = -p_.model.vowel_weight * *fit;
            }
        }
    }
    // At a pause the unit's first syllable is the first after it; a dip is
    // only a quiet spot near a joined boundary, which may lie a syllable
    // or two either side (where the unit is then put by its vowels).
    std::optional<double> best_fit(std::size_t i, std::size_t j) const {
        const auto at = static_cast<long>(c_[j].nuclei_before);
        const long reach = c_[j].marks_start() ? 0 : kDipReach;
        std::optional<double> best;
        for (long k = std::max(0L, at - reach); k <= at + reach; ++k) {
            const std::optional<double> fit = p_.vowel_fits->at(i, static_cast<std::size_t>(k));
            if (fit && (!best || *fit > *best)) best = fit;
        }
        return best;
    }
    // Empty where the vowels are not weighed (the first pass, the shuffled orders).
    double vowels(std::size_t i, std::size_t j) const { return vowel_.empty() ? 0.0 : vowel_[i * m_ + j]; }
    double lo_ratio() const { return 1.0 / kMaxLengthRatio; }
    double hi_ratio() const { return kMaxLengthRatio; }

    // Candidates whose speech time lies in [a, b], as an index range.
    std::pair<std::size_t, std::size_t> range(double a, double b) const {
        const auto lo =
            std::lower_bound(c_.begin(), c_.end(), a, [](const Candidate& c, double v) { return c.speech_before < v; });
        const auto hi =
            std::upper_bound(c_.begin(), c_.end(), b, [](double v, const Candidate& c) { return v < c.speech_before; });
        return {static_cast<std::size_t>(lo - c_.begin()), static_cast<std::size_t>(hi - c_.begin())};
    }

    // The cost of unit i's end when it is the last one present, starting at j.
    double end_cost(std::size_t i, std::size_t j) const {
        const double total = p_.timeline->speech_total;
        double best = span_cost(i, total - s(j), p_.timeline->nuclei_total - n(j));
        const auto [a, b] = range(s(j) + p_.expected[i] * lo_ratio(), s(j) + p_.expected[i] * hi_ratio());
        for (std::size_t k = std::max(a, j + 1); k < b; ++k) {
            best = std::min(best, dur(i, j, k) + p_.model.edge(total - s(k)));
        }
        return best;
    }

    void forward() {
        for (std::size_t i = 0; i < n_; ++i) {
            for (std::size_t j = 0; j < m_; ++j) {
                if (!in_band(i, j)) continue;
                double best = skip(0, i) + p_.model.edge(s(j));
                int best_from = -1, best_unit = -1;
                const double bnd = p_.model.boundary(c_[j]) + vowels(i, j);
                for (std::size_t q = i; q-- > 0;) {  // q: the unit present before i
                    const double gap = skip(q + 1, i) + bnd;
                    const auto [a, b] = range(s(j) - p_.expected[q] * hi_ratio(), s(j) - p_.expected[q] * lo_ratio());
                    for (std::size_t k = a; k < std::min(b, j); ++k) {
                        if (!(fwd(q, k) + gap < best)) continue;  // cannot win (or out of q's band): no logarithms
                        const double v = fwd(q, k) + dur(q, k, j) + gap;
                        if (v < best) best = v, best_from = static_cast<int>(k), best_unit = static_cast<int>(q);
                    }
                    if (!p_.units[q].optional) break;
                }
                fwd(i, j) = best;
                from_[i * m_ + j] = best_from;
                from_unit_[i * m_ + j] = best_unit;
            }
        }
    }

    void backward() {
        for (std::size_t i = n_; i-- > 0;) {
            for (std::size_t j = 0; j < m_; ++j) {
                if (!in_band(i, j)) continue;
                double best = skip(i + 1, n_) + end_cost(i, j);
                const auto [a, b] = range(s(j) + p_.expected[i] * lo_ratio(), s(j) + p_.expected[i] * hi_ratio());
                for (std::size_t q = i + 1; q < n_; ++q) {  // q: the unit present after i
                    const double gap = skip(i + 1, q);
                    for (std::size_t k = std::max(a, j + 1); k < b; ++k) {
                        const double rest = gap + p_.model.boundary(c_[k]) + vowels(q, k) + bwd(q, k);
                        if (!(rest < best)) continue;  // cannot win (or out of q's band): no logarithms
                        const double v = dur(i, j, k) + rest;
                        best = std::min(best, v);
                    }
                    if (!p_.units[q].optional) break;
                }
                bwd(i, j) = best;
            }
        }
    }

    LatticePath trace() {
        LatticePath path;
        path.start.assign(n_, -1);
        path.margin.assign(n_, 0.0);
        double best = kInf;
        std::size_t bi = 0, bj = 0;
        for (std::size_t i = 0; i < n_; ++i) {
            for (std::size_t j = 0; j < m_; ++j) {
                const double v = fwd(i, j) + skip(i + 1, n_) + end_cost_cached(i, j);
                if (v < best) best = v, bi = i, bj = j;
            }
        }
        if (!std::isfinite(best)) return path;
        path.found = true;
        path.cost = best;
        for (int i = static_cast<int>(bi), j = static_cast<int>(bj); i >= 0;) {
            path.start[static_cast<std::size_t>(i)] = j;
            const std::size_t at = static_cast<std::size_t>(i) * m_ + static_cast<std::size_t>(j);
            i = from_unit_[at], j = from_[at];
        }
        if (!p_.margins) return path;
        for (std::size_t i = 0; i < n_; ++i) path.margin[i] = margin(i, path.start[i], best);
        return path;
    }

    // End costs only where a unit can be the last: the others are infinite.
    double end_cost_cached(std::size_t i, std::size_t j) {
        if (!std::isfinite(fwd(i, j)) || !std::isfinite(skip(i + 1, n_))) return kInf;
        return end_cost(i, j);
    }

    double margin(std::size_t i, int chosen, double best) {
        double alternative = kInf;
        for (std::size_t j = 0; j < m_; ++j) {
            if (chosen >= 0 && std::abs(c_[j].onset_seconds - c_[static_cast<std::size_t>(chosen)].onset_seconds) <
                                   kDifferentSeconds) {
                continue;
            }
            alternative = std::min(alternative, fwd(i, j) + bwd(i, j));
        }
        return std::isfinite(alternative) ? std::max(0.0, alternative - best) : 100.0;
    }

    const LatticeProblem& p_;
    const std::vector<Candidate>& c_;
    std::size_t n_, m_;
    std::vector<double> fwd_, bwd_, vowel_;
    std::vector<int> from_, from_unit_;
    std::vector<int> required_prefix_;
};

}  // namespace

LatticePath solve_lattice(const LatticeProblem& problem) {
    if (problem.units.empty() || problem.timeline->candidates.empty()) return {};
    return Lattice(problem).run();
}

}  // namespace tavrin::analysis
