#pragma once
// Quiet stretches of an envelope, of any minimum length: the pauses proper
// (find_pauses) and the short dips between words that can stand for a
// boundary where the reciter joins two verses without a breath.
#include <cstddef>
#include <vector>

#include "tavrin/analysis/recording.h"

namespace tavrin::analysis {

// The recording's own loudness scale around each second: its noise floor
// and its speech level, both in dB, one pair per second.
struct LevelScale {
    std::vector<float> floor_db;
    std::vector<float> speech_db;
    float floor_at(double seconds) const;
    float speech_at(double seconds) const;
};

LevelScale level_scale(const Envelope& envelope);

// The envelope averaged over `half` hops either side: by default 30 ms, so
// that single hops (a click, the gap of a stop consonant) neither make nor
// break a pause.
std::vector<float> smoothed_levels(const Envelope& envelope, std::size_t half = 1);

// A quiet stretch begins below `enter` of the way from floor to speech and
// lasts until the level rises above `leave`: the gap between them keeps
// noise from splitting a pause, and a reverberation tail falls below
// `leave` soon after the voice stops, so it counts as pause.
struct QuietBounds {
    float enter = 0.25f;
    float leave = 0.4f;
};

std::vector<Pause> quiet_stretches(const Envelope& envelope, double min_seconds, QuietBounds bounds = {});
// The same with the scale already measured (it is the costly part).
std::vector<Pause> quiet_stretches(const Envelope& envelope, const LevelScale& scale, double min_seconds,
                                   QuietBounds bounds = {});

inline constexpr double kMinPauseSeconds = 0.2;
inline constexpr double kMinDipSeconds = 0.05;

}  // namespace tavrin::analysis
