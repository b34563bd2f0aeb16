#include "pauses.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tavrin::analysis {

namespace {

constexpr double kScaleWindowSeconds = 60.0;
constexpr float kFloorShare = 0.05f;
constexpr float kSpeechShare = 0.90f;
// Less than this between floor and speech and the window says nothing of
// where pauses lie; the whole recording's scale stands in.
constexpr float kMinRangeDb = 8.0f;
// The onset is put where the rise began, not where it crossed kLeave.
constexpr float kOnsetShare = 0.2f;
constexpr std::size_t kMaxOnsetWalkHops = 12;

float share_of(std::vector<float> values, float share) {
    if (values.empty()) return -100.0f;
    const auto k = static_cast<std::size_t>(share * static_cast<float>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

// The levels of a window that slides along the recording, counted in
// 0.01 dB steps (far finer than any threshold needs), so that a share of
// them is found by walking 1 dB groups and then the steps of one group:
// the recording's scale is taken every second over a minute, and sorting
// each minute anew cost as much as decoding a tenth of the file.
class SlidingLevels final {
public:
    void add(float db) { change(db, 1); }
    void remove(float db) { change(db, -1); }
    // The level below which `share` of the window lies (as share_of).
    float share(float fraction) const {
        if (count_ <= 0) return -100.0f;
        long rank = static_cast<long>(fraction * static_cast<float>(count_ - 1));
        std::size_t group = 0;
        while (rank >= groups_[group]) rank -= groups_[group++];
        std::size_t step = group * kStepsPerGroup;
        while (rank >= steps_[step]) rank -= steps_[step++];
        return kLowestDb + (static_cast<float>(step) + 0.5f) / static_cast<float>(kStepsPerGroup);
    }

private:
    static constexpr float kLowestDb = -100.0f;
    static constexpr std::size_t kGroups = 130;  // -100 .. +30 dB
    static constexpr std::size_t kStepsPerGroup = 100;
    void change(float db, int by) {
        const float at = std::clamp(db - kLowestDb, 0.0f, static_cast<float>(kGroups) - 0.001f);
        const auto step = static_cast<std::size_t>(at * static_cast<float>(kStepsPerGroup));
        steps_[step] += by;
        groups_[step / kStepsPerGroup] += by;
        count_ += by;
    }
    std::vector<long> steps_ = std::vector<long>(kGroups * kStepsPerGroup, 0);
    std::vector<long> groups_ = std::vector<long>(kGroups, 0);
    long count_ = 0;
};

float at_second(const std::vector<float>& per_second, double seconds) {
    if (per_second.empty()) return -100.0f;
    const auto i = static_cast<std::size_t>(std::clamp(seconds, 0.0, static_cast<double>(per_second.size() - 1)));
    return per_second[i];
}

float median_of(const std::vector<float>& level, std::size_t from, std::size_t to) {
    if (to <= from) return level[std::min(from, level.size() - 1)];
    return share_of(std::vector<float>(level.begin() + static_cast<std::ptrdiff_t>(from),
                                       level.begin() + static_cast<std::ptrdiff_t>(to)),
                    0.5f);
}

}  // namespace

float LevelScale::floor_at(double seconds) const { return at_second(floor_db, seconds); }
float LevelScale::speech_at(double seconds) const { return at_second(speech_db, seconds); }

std::vector<float> smoothed_levels(const Envelope& envelope, std::size_t half) {
    const std::vector<float>& in = envelope.level_db;
    std::vector<float> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::size_t lo = i > half ? i - half : 0;
        const std::size_t hi = std::min(in.size() - 1, i + half);
        float sum = 0.0f;
        for (std::size_t k = lo; k <= hi; ++k) sum += in[k];
        out[i] = sum / static_cast<float>(hi - lo + 1);
    }
    return out;
}

LevelScale level_scale(const Envelope& envelope) {
    const std::vector<float>& levels = envelope.level_db;
    const auto per_second = static_cast<std::size_t>(std::lround(1.0 / envelope.hop_seconds));
    const auto half = static_cast<std::size_t>(kScaleWindowSeconds / 2.0 / envelope.hop_seconds);
    const float whole_floor = share_of(levels, kFloorShare);
    const float whole_speech = share_of(levels, kSpeechShare);
    LevelScale scale;
    SlidingLevels window;
    std::size_t in_lo = 0, in_hi = 0;  // the window holds levels [in_lo, in_hi)
    for (std::size_t centre = per_second / 2; centre < levels.size() + per_second / 2; centre += per_second) {
        const std::size_t lo = centre > half ? centre - half : 0;
        const std::size_t hi = std::min(levels.size(), centre + half);
        for (; in_hi < hi; ++in_hi) window.add(levels[in_hi]);
        for (; in_lo < lo; ++in_lo) window.remove(levels[in_lo]);
        float floor = window.share(kFloorShare);
        float speech = window.share(kSpeechShare);
        if (speech - floor < kMinRangeDb) {
            floor = std::min(floor, whole_floor);
            speech = std::max(speech, whole_speech);
        }
        scale.floor_db.push_back(floor);
        scale.speech_db.push_back(speech);
    }
    return scale;
}

std::vector<Pause> quiet_stretches(const Envelope& envelope, double min_seconds, QuietBounds bounds) {
    return quiet_stretches(envelope, level_scale(envelope), min_seconds, bounds);
}

std::vector<Pause> quiet_stretches(const Envelope& envelope, const LevelScale& scale, double min_seconds,
                                   QuietBounds bounds) {
    const std::vector<float> level = smoothed_levels(envelope);
    const double hop = envelope.hop_seconds;
    std::vector<Pause> pauses;
    std::size_t i = 0;
    while (i < level.size()) {
        const double t = static_cast<double>(i) * hop;
        const float floor = scale.floor_at(t), speech = scale.speech_at(t);
        const float range = speech - floor;
        const float enter = floor + bounds.enter * range, leave = floor + bounds.leave * range;
        if (level[i] >= enter) {
            ++i;
            continue;
        }
        // Back to where the level fell below kLeave, then on to where it rises above it.
        std::size_t start = i;
        while (start > 0 && level[start - 1] < leave) --start;
        if (!pauses.empty() && static_cast<double>(start) * hop < pauses.back().end_seconds) {
            start = static_cast<std::size_t>(std::lround(pauses.back().end_seconds / hop));
        }
        std::size_t end = i;
        float lowest = level[i];
        while (end < level.size() && level[end] < leave) lowest = std::min(lowest, level[end++]);
        // Quiet to the end: no speech after it, so no onset to walk back to.
        std::size_t onset = end;
        while (end < level.size() && onset > start && end - onset < kMaxOnsetWalkHops &&
               level[onset - 1] > floor + kOnsetShare * range && level[onset - 1] < level[onset]) {
            --onset;
        }
        i = end + 1;
        const double length = static_cast<double>(onset - start) * hop;
        if (length < min_seconds) continue;
        const float middle = median_of(level, start, onset);
        pauses.push_back({static_cast<double>(start) * hop, static_cast<double>(onset) * hop, speech - lowest,
                          range > 0.0f ? std::max(0.0f, (middle - floor) / range) : 0.0f});
    }
    return pauses;
}

std::vector<Pause> find_pauses(const Envelope& envelope) { return quiet_stretches(envelope, kMinPauseSeconds); }

}  // namespace tavrin::analysis
