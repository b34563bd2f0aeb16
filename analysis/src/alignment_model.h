#pragma once
// What the alignment chooses from and what each choice costs. A unit may
// start only at a speech onset (the end of a pause, or the very first
// onset); its length is counted in speech time, pauses left out, so that a
// reciter who stops inside a verse for a breath, or for half a minute, does
// not make it look long.
#include <cstddef>
#include <span>
#include <vector>

#include "tavrin/analysis/recording.h"
#include "vowel_fit.h"

namespace tavrin::analysis {

struct Candidate {
    double onset_seconds = 0.0;
    double speech_before = 0.0;  // speech time from the first onset to here
    double pause_seconds = 0.0;  // the quiet before it (0 for the first onset)
    float depth_db = 0.0f;
    bool real_pause = false;   // a pause proper, not a dip between words
    float above_floor = 0.0f;  // Pause::above_floor
    // A dip as long as a pause: a short pause that reverberation filled.
    // It costs what a dip costs, but the next word starts where it ends.
    bool filled = false;
    double nuclei_before = 0.0;  // syllable nuclei from the first onset to here
    bool marks_start() const { return real_pause || filled; }
};

struct Timeline {
    std::vector<Candidate> candidates;  // in time order, the first onset first
    double speech_start = 0.0;
    double speech_end = 0.0;
    double speech_total = 0.0;         // speech time from speech_start to speech_end
    std::size_t usable_pauses = 0;     // pauses proper between speech_start and speech_end
    double nuclei_total = 0.0;         // syllable nuclei from speech_start to speech_end
    std::vector<double> nuclei;        // their times, the first at or after speech_start
    std::vector<VowelColour> colours;  // one per nucleus, or none (no formant bands)
};

// The candidates: every pause's end, and the short dips inside speech that
// can stand for a boundary where two verses are joined without a pause.
Timeline build_timeline(const Envelope& envelope, std::span<const Pause> pauses);

// Weights of the cost of an alignment, in units of "one sigma squared of
// duration mismatch, halved".
struct CostModel {
    double sigma = 0.4;            // spread of ln(speech / expected speech) per unit
    double pause_weight = 2.5;     // prefers long pauses as boundaries
    double reference_pause = 1.0;  // a pause this long is a typical verse boundary
    // Once a first alignment is known: the lengths of pauses at boundaries
    // and elsewhere, as log-normal laws (mean and spread of ln seconds);
    // a pause then costs by how much likelier it is to be the other kind.
    bool learned_pauses = false;
    double boundary_log_mean = 0.0, boundary_log_spread = 1.0;
    double inner_log_mean = 0.0, inner_log_spread = 1.0;
    double joined_penalty = 4.0;      // a boundary at a dip, without a pause
    double above_floor_weight = 3.0;  // a pause whose level stays above the noise floor
    double skip_cost = 4.0;           // an optional unit left out
    double edge_cost = 3.0;           // speech before the first or after the last unit
    double edge_per_second = 0.3;     // ... and per second of that speech
    // The least spread of ln(nuclei counted / nuclei expected), however
    // long the unit: the script's vowels and a reciter's syllables differ
    // by a share too (ornaments a counter splits or merges).
    double syllable_sigma = 0.02;
    // A boundary gains this much per unit of vowel_fit there (0: vowels not heard).
    double vowel_weight = 0.0;

    double duration(double speech_seconds, double expected_seconds) const;
    double syllables(double counted, double expected) const;  // 0 when nothing is expected
    double boundary(const Candidate& candidate) const;
    double pause_cost(const Candidate& candidate) const;  // by its length alone
    // ln(likelihood as a pause inside a unit / as a boundary), by ln seconds.
    double pause_log_ratio(double log_seconds) const;
    double edge(double stray_speech_seconds) const;
};

}  // namespace tavrin::analysis
