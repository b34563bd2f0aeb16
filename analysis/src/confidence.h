#pragma once
// How far an alignment is to be trusted: each boundary by its margin over
// the best alternative; the recording as a whole first by how much better
// the script fits it in its own order than shuffled (the surest sign that
// this is the sura, whole and in order), then by how well the units'
// lengths fit the speech, how many boundaries sit at real pauses, whether
// there were pauses enough to choose from, whether the loudness moves like
// a voice and whether the tempo is a reciter's, and last by how many of
// its boundaries have a near rival elsewhere or rest on no clear pause.
#include <span>
#include <vector>

#include "alignment_model.h"
#include "lattice.h"

namespace tavrin::analysis {

// Speech seconds of each present unit on `path` (0 where it is left out).
std::vector<double> unit_speech(const Timeline& timeline, const LatticePath& path);

double boundary_confidence(double margin);

struct RecordingFit {
    double duration_rms = 0.0;  // RMS of ln(speech / expected) over the present units
    double pause_share = 0.0;   // share of boundaries at pauses proper
    double pause_supply = 0.0;  // usable pauses per boundary needed
    double seconds_per_letter = 0.0;
    double modulation_db = 0.0;       // how much the loudness moves within speech (syllables)
    double order_margin = 0.0;        // cost per unit by which the script's order beats shuffled ones
    double boundary_certainty = 0.0;  // mean confidence of the present units' boundaries
    double weak_share = 0.0;          // share of boundaries at dips or at pauses that look like breaths
};

// The mean distance, in dB, of the speech's loudness from its own running
// mean over a quarter second: a voice rises and falls with its syllables,
// while held notes of music barely move.
double speech_modulation(const Envelope& envelope, std::span<const Pause> pauses);

RecordingFit measure_fit(const Timeline& timeline, std::span<const Unit> units, const LatticePath& path,
                         const std::vector<double>& expected);

// The share of the path's boundaries that cost at least as much as a pause
// the model takes for a breath inside a verse: each of them is about as
// likely to be in the wrong place as in the right one.
double weak_boundary_share(const Timeline& timeline, const LatticePath& path, const CostModel& model);

double recording_confidence(const RecordingFit& fit);

}  // namespace tavrin::analysis
