#pragma once
// Following a recording of the sura by its sound alone: the recording is
// decoded, reduced to a loudness envelope, its pauses found, and the
// script's units (formulas and verses, each known only by its number of
// letters) laid over the speech by a monotonic alignment. Plain data in,
// start times out; no window, no platform.
#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "tavrin/core/expected.h"

namespace tavrin::analysis {

// The power of one hop in the three bands that tell vowels apart by their
// first two formants: an open vowel (a) is strong in `mid`, a close front
// one (i) in `high`, a close back one (u) in `low` alone. dB, full scale.
struct VowelBands {
    float low_db = -100.0f;   // 250-600 Hz: the first formant of i and u
    float mid_db = -100.0f;   // 600-1000 Hz: the first formant of a
    float high_db = -100.0f;  // 1500-2600 Hz: the second formant of i
};

// The loudness of a recording, one value per hop.
struct Envelope {
    double hop_seconds = 0.01;
    std::vector<float> level_db;  // speech-band loudness, dB relative to full scale
    // One per hop as well, or empty (a made-up envelope): what the vowels
    // sound like, so that syllables can be matched to the script's marks.
    std::vector<VowelBands> vowel_bands;
    double seconds = 0.0;  // the decoded length
};

// A stretch of the recording quiet enough, for long enough, to be a pause
// between words or verses.
struct Pause {
    double start_seconds = 0.0;
    double end_seconds = 0.0;  // where the speech after it begins
    float depth_db = 0.0f;     // how far below the speech around it it lies
    // Where its quieter half lies between the noise floor (0) and the
    // speech level (1): a pause proper sits on the floor, while a soft
    // sound inside a word (a nasal, a held consonant) stays above it.
    float above_floor = 0.0f;
};

// One unit of the script, in the order it is recited. An optional unit (the
// formulas before the first verse and after the last) may be missing from a
// recording.
struct Unit {
    int letters = 0;
    bool optional = false;
    // Its short-vowel marks: how many syllables a reciter sounds in it.
    // 0 when not known; the letters then stand in.
    int vowels = 0;
    // The same marks in order, one letter each: 'a' (fatha, fathatan),
    // 'i' (kasra, kasratan), 'u' (damma, dammatan). Empty when not known.
    std::string vowel_marks;
    int syllable_weight() const { return vowels > 0 ? vowels : letters; }
};

struct UnitTime {
    bool present = false;        // false: an optional unit the recording leaves out
    double start_seconds = 0.0;  // where its speech begins (0 when absent)
    double confidence = 0.0;     // 0..1: how sure the boundary before it is
};

struct Alignment {
    std::vector<UnitTime> units;  // one per Unit, in order
    double speech_start_seconds = 0.0;
    double speech_end_seconds = 0.0;  // where the last unit's speech ends
    double seconds_per_letter = 0.0;  // the tempo found in the recording
    double confidence = 0.0;          // 0..1 for the recording as a whole
};

// Below this whole-recording confidence the alignment is not to be trusted.
inline constexpr double kLowConfidence = 0.5;

// Recordings longer than this are not analysed (bounded time and memory).
inline constexpr double kMaxAnalysedSeconds = 2.0 * 3600.0;

// How long the recording plays, from its frame headers without decoding
// (quick); the same refusals as read_envelope.
Expected<double> recording_seconds(const std::string& path, const std::atomic<bool>& cancel);

// Decodes an MP3 file (UTF-8 path; regular files only) into its envelope.
// Checks `cancel` often and fails promptly once it is set. Fails with a
// message for a file that is missing, not a regular file, not MPEG audio,
// or longer than kMaxAnalysedSeconds; a truncated file gives the envelope of
// what could be decoded.
Expected<Envelope> read_envelope(const std::string& path, const std::atomic<bool>& cancel);

// The pauses of an envelope, in time order; the threshold follows the
// recording's own noise floor and speech level, and reverberation tails
// count as part of the pause.
std::vector<Pause> find_pauses(const Envelope& envelope);

// Lays the units over the speech. Never fails: a recording that does not
// fit comes back with low confidence.
Alignment align_units(const Envelope& envelope, std::span<const Pause> pauses, std::span<const Unit> units);

}  // namespace tavrin::analysis
