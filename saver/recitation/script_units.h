#pragma once
// The recitation script as the recording analysis sees it: the units a
// reciter speaks, each known by its number of letters, and the way back
// from where those units begin to a cue time for every script row.
#include <vector>

#include "tavrin/analysis/recording.h"

namespace tavrin::saver {

// The verses a recording holds: the whole sura, or a part of it (a
// recording made for a test, say).
struct VerseRange {
    int first = 1, last = 52;
};

// Units the analysis finds: the isti'adha (which the script does not show)
// and the opening formula, both optional, the verses, and the closing
// formula, optional.
std::vector<analysis::Unit> ScriptUnits(VerseRange verses = {});

// The script rows a recording of those verses shows: the two opening rows,
// the verses' rows and the closing row; all 55 for the whole sura.
std::vector<int> ScriptRowsOf(VerseRange verses = {});

// A cue for each of those rows from the units' start times: the opening
// rows at the first speech, the verses where they begin, the closing
// formula where it begins, or where the last verse ends when it is not
// recited. The cues never go back.
std::vector<double> CuesFromAlignment(const analysis::Alignment& alignment);

// The stored cues, in seconds.
std::vector<double> StoredCues();

// The recording the stored cues belong to is recognised by its length.
inline constexpr double kStoredRecordingSeconds = 748.2;
inline constexpr double kStoredRecordingTolerance = 0.5;

}  // namespace tavrin::saver
