#pragma once
// The command that prints a recording's cue times: `--cues RECORDING`
// (also `/cues "RECORDING"`), with `--cues-plot FILE.png` for a picture of
// the recording's loudness with its pauses and the rows marked.
#include <optional>
#include <string>
#include <vector>

namespace tavrin::saver {

// The exit status when the arguments (one word each) ask for the cue times,
// after printing an LRC file to stdout and the source and confidence to
// stderr: 0, 3 when the times are unsure, 2 when the recording cannot be
// read. Nothing when the arguments ask for something else.
std::optional<int> RunCuesCommand(const std::vector<std::string>& words);

}  // namespace tavrin::saver
