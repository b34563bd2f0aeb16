#include "vowel_fit.h"

#include <algorithm>
#include <cmath>

namespace tavrin::analysis {

namespace {

// The hops either side of a nucleus's peak whose power is summed: a
// vowel's steady part at the tempo of fast recitation.
constexpr long kHalfHops = 2;
// Fewer syllables than this on either side compare too little.
constexpr std::size_t kLeastSide = 3;
// What reading a syllable as run into its neighbour at the boundary costs
// a fit, so that it is taken only where it fits clearly better.
constexpr double kSlur = 0.2;
// Below any fit (which lies in [-2, 2]): not worked out yet.
constexpr float kUnknown = -1000.0f;

double power(float db) { return std::pow(10.0, db / 10.0); }
double db(double p) { return 10.0 * std::log10(p + 1e-12); }

// Running sums for the correlation of a measure with a mark's code.
struct Correlation {
    double n = 0, x = 0, y = 0, xy = 0, xx = 0, yy = 0;
    void add(double a, double b) { n += 1, x += a, y += b, xy += a * b, xx += a * a, yy += b * b; }
    std::optional<double> value() const {
        const double cov = xy - x * y / n, vx = xx - x * x / n, vy = yy - y * y / n;
        if (vx <= 1e-9 || vy <= 1e-9) return std::nullopt;
        return cov / std::sqrt(vx * vy);
    }
};

}  // namespace

std::vector<VowelColour> vowel_colours(const Envelope& envelope, const std::vector<double>& nuclei) {
    std::vector<VowelColour> colours;
    const std::vector<VowelBands>& bands = envelope.vowel_bands;
    if (bands.empty()) return colours;
    const auto last = static_cast<long>(bands.size()) - 1;
    for (const double t : nuclei) {
        const long at = std::lround(t / envelope.hop_seconds);
        double low = 0.0, mid = 0.0, high = 0.0;
        for (long h = std::max(0L, at - kHalfHops); h <= std::min(last, at + kHalfHops); ++h) {
            const VowelBands& b = bands[static_cast<std::size_t>(h)];
            low += power(b.low_db), mid += power(b.mid_db), high += power(b.high_db);
        }
        colours.push_back(
            {static_cast<float>(db(high) - db(std::max(low, mid))), static_cast<float>(db(mid) - db(low))});
    }
    return colours;
}

namespace {

std::optional<double> fit_as_written(const std::vector<VowelColour>& colours, std::size_t at, std::string_view before,
                                     std::string_view after) {
    const std::size_t left = std::min({kVowelWindow, before.size(), at});
    const std::size_t right = std::min({kVowelWindow, after.size(), colours.size() - std::min(at, colours.size())});
    if (left < kLeastSide || right < kLeastSide) return std::nullopt;
    Correlation front, open;
    const auto add = [&](const VowelColour& c, char mark) {
        front.add(c.front, mark == 'i' ? 1.0 : mark == 'u' ? -1.0 : 0.0);
        open.add(c.open, mark == 'a' ? 1.0 : 0.0);
    };
    for (std::size_t k = 0; k < left; ++k) add(colours[at - left + k], before[before.size() - left + k]);
    for (std::size_t k = 0; k < right; ++k) add(colours[at + k], after[k]);
    const std::optional<double> f = front.value(), o = open.value();
    if (!f || !o) return std::nullopt;
    return *f + *o;
}

}  // namespace

std::optional<double> vowel_fit(const std::vector<VowelColour>& colours, std::size_t at, std::string_view before,
                                std::string_view after) {
    std::optional<double> best = fit_as_written(colours, at, before, after);
    // Where two units meet, the last syllable of one and the first of the
    // next may run together into one loudness peak: a vowel the counter
    // does not see, on either side of the boundary.
    const auto consider = [&](std::optional<double> fit) {
        if (fit && (!best || *fit - kSlur > *best)) best = *fit - kSlur;
    };
    if (!after.empty()) consider(fit_as_written(colours, at, before, after.substr(1)));
    if (!before.empty()) consider(fit_as_written(colours, at, before.substr(0, before.size() - 1), after));
    return best;
}

VowelFits::VowelFits(const std::vector<VowelColour>& colours, std::span<const Unit> units)
    : colours_(colours), units_(units) {
    if (!colours.empty() && units.size() > 1) fits_.assign(units.size() * colours.size(), kUnknown);
}

std::optional<double> VowelFits::at(std::size_t unit, std::size_t nucleus) {
    if (fits_.empty() || unit == 0 || unit >= units_.size() || nucleus >= colours_.size()) return std::nullopt;
    float& fit = fits_[unit * colours_.size() + nucleus];
    if (fit == kUnknown) {
        const std::optional<double> f =
            vowel_fit(colours_, nucleus, units_[unit - 1].vowel_marks, units_[unit].vowel_marks);
        fit = f ? static_cast<float>(*f) : std::nanf("");
    }
    if (std::isnan(fit)) return std::nullopt;
    return fit;
}

}  // namespace tavrin::analysis
