#pragma once
// Timing files in the LRC format that lyrics players and editors use: one
// "[mm:ss.xx]" time tag per script row, in the script's order, whatever
// text follows the tag. The user may put one beside the recording to say
// when each row begins, and `--cues` prints one.
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/core/expected.h"

namespace tavrin::saver {

// Larger files are refused unread: a timing file for 55 rows is a few
// kilobytes.
inline constexpr std::size_t kMaxLrcBytes = 256 * 1024;

// The rows' times in seconds, after the file's [offset:] (milliseconds; a
// positive offset shows every row that much sooner). Refused with a one-line
// reason: not LRC, a number of rows other than `rows`, a time that goes
// backwards, a time before 0 after the offset, or a file over kMaxLrcBytes.
// UTF-8 with or without a byte-order mark; the text after a tag is not read.
Expected<std::vector<double>> ParseLrc(std::string_view text, int rows);

// An LRC file: the [length:] and [re:] tags, then one line per row, its time
// (centiseconds) and its text in UTF-8.
std::string WriteLrc(const std::vector<double>& seconds, const std::vector<std::string>& texts, double length_seconds,
                     std::string_view made_by);

}  // namespace tavrin::saver
