#pragma once
#include <string_view>

namespace tavrin::saver {

// The cue of a script row: the leading decimal number of its text, with "."
// as the decimal point whatever the locale. An empty text, or one that does
// not begin with a number, counts as 0.
double CueSeconds(std::string_view text);

}  // namespace tavrin::saver
